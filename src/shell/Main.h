#pragma once

#include "platform/ui/Toolbar.h"

#include <QMainWindow>
#include <QStringList>

#include <span>

class QAction;
class QMdiArea;
class QMenu;

// The program's frame: MDI area, menus, toolbar. It opens the import window
// and the explorers one at a time, empties whole tables, starts the sibling
// programs and ends the program.
class Main : public QMainWindow
{
    Q_OBJECT
public:
    explicit Main(QWidget* parent = nullptr);
    ~Main() override;

    ui::Toolbar* Toolbar1 = nullptr;
    ui::ImageList ImageList1;
    QMdiArea* MdiArea = nullptr;

    // Menu items by name.
    QAction* Import = nullptr;
    QAction* ImSconti = nullptr;
    QAction* ImStatistiche = nullptr;
    QAction* ImPrezzi = nullptr;
    QAction* mnuImpListini = nullptr;
    QAction* View = nullptr;
    QAction* VisSconti = nullptr;
    QAction* VisStatistiche = nullptr;
    QAction* VisProdotti = nullptr;
    QAction* mnuOpt = nullptr;
    QAction* mnuOptViewProd = nullptr;
    QAction* mnuVoid0 = nullptr;
    QAction* mnuOptUpdateListini = nullptr;
    QAction* mnuOptLoadListini = nullptr;
    QAction* mnuVoid1 = nullptr;
    QAction* mnuOptClearTable = nullptr;
    QAction* mnuOptClearFamSconto = nullptr;
    QAction* mnuOptClearFamStat = nullptr;
    QAction* mnuOptClearArt = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuPopUp = nullptr; // hidden; popped up by the price-list explorer
    QAction* mnuPopUpRemoveDetail = nullptr;

    void MDIForm_Load();
    void MDIForm_Unload();
    void Toolbar1_ButtonClick(ui::Toolbar::Button& button);
    void mnuImpListini_Click();
    void VisSconti_Click();
    void VisStatistiche_Click();
    void VisProdotti_Click();
    void mnuOptViewProd_Click();
    void mnuOptUpdateListini_Click();
    void mnuOptLoadListini_Click();
    void mnuOptClearFamSconto_Click();
    void mnuOptClearFamStat_Click();
    void mnuOptClearArt_Click();
    void mnuExit_Click();
    void mnuPopUpRemoveDetail_Click();
    void ImSconti_Click();
    void ImStatistiche_Click();
    void ImPrezzi_Click();

    // The texts of the visible top-level menus, in order (tests).
    QStringList MenuCaptions() const;

    // The toolbar's pictures: the image list's key, and the file in the
    // image folder that MDIForm_Load loads it from.
    struct ToolbarIcon {
        const char* key;
        const char* file;
    };
    static std::span<const ToolbarIcon> ToolbarIcons();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void MakeToolbarFlat(ui::Toolbar* toolbar);
    // The toolbar icons that could not be loaded at start, in one message.
    void reportIconsNotLoaded(const QString& folder, const QStringList& missing, const QStringList& unreadable);
    void ShowTreeGeneric();
    void ShowExplo();
    void unpressAll();
    void openExplorer(const QString& name, const QStringList& closeFirst);
    void clearTables(const QString& question, const QString& table, const QStringList& statements);
    void startSibling(const QString& fileName);

    bool unloading_ = false;
};
