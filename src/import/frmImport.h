#pragma once

#include "import/ImportOutcome.h"
#include "import/ImportProgress.h"
#include "import/ImportQuestion.h"
#include "import/ImportWindowState.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

class QLineEdit;
class QMdiSubWindow;
class QPushButton;
namespace grid {
class FlexGridView;
}
namespace importmenu {
struct FileImport;
}
namespace ui {
class ProgressBar;
class RichTextBox;
class TabStrip;
}

// The import window: one tab per exchange-file kind listing the files that
// wait in the import folder, and a producer tab. The user ticks files and
// imports them, deletes files, and looks at the producers.
class frmImport : public QWidget, private ImportQuestion, private ImportProgress, private ImportWindowState
{
    Q_OBJECT
public:
    explicit frmImport(QWidget* parent = nullptr);
    ~frmImport() override;

    // Index of the selected tab, 0 to 3.
    std::int16_t tIndex = 0;

    // The readers; the outcome tells the import command whether the file failed.
    ImportOutcome ImportaFileFamStat(QString& FileName, bool& Caricato);
    ImportOutcome ImportaFileFamSconto(QString& FileName, bool& Caricato);
    ImportOutcome ImportaFileArt(QString& FileName, bool& Caricato, double& SizeFile);
    void InitializeList(std::int32_t iIndex);

    // Controls; per-page controls are indexed by their tab.
    ui::TabStrip* TabStrip1 = nullptr;
    std::array<QWidget*, 4> Picture1{};
    std::array<grid::FlexGridView*, 3> fgList{};
    std::array<QPushButton*, 3> cmdImport{};
    std::array<QPushButton*, 3> cmdDelete{};
    std::array<QLineEdit*, 3> txtLegend1{};
    std::array<QLineEdit*, 3> txtLegend2{};
    std::array<QLineEdit*, 3> txtLegend3{};
    std::array<ui::RichTextBox*, 3> rtbDetails{};
    ui::ProgressBar* ProgressBarImport = nullptr;
    grid::FlexGridView* vsProduttori = nullptr;
    QPushButton* cmdExcel = nullptr;
    QPushButton* cmdClose = nullptr;

    // Event handlers.
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void SelectTabPage();
    void Picture1_Resize(std::int16_t Index);
    void cmdImport_Click(std::int16_t Index);
    void cmdDelete_Click(std::int16_t Index);
    void cmdClose_Click();
    void cmdExcel_Click();
    void GuardImportColumnEdit(std::int16_t Index, int Row, int Col, bool& Cancel);
    void EmptyListHandler(std::int16_t Index, int Button, int Shift, float X, float Y);
    void ShowProducerDetails(std::int16_t Index);

    // Whether the window (or its frame in the main window) is minimized.
    bool IsMinimized() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void holdLayoutMinimum();
    void centreOnMainWindow();
    void fillShownPage();
    void scheduleFill();
    // The list again after an import or a deletion of files; what failed,
    // empty when it was refilled (or the window is gone). The command's own
    // outcome is said first, then this.
    QString refreshListAfterCommand(std::int16_t Index, bool windowGone);
    void InitFileListColumns(std::int32_t& Index);
    void LoadProducersGrid();
    QString IsFamilyLoaded(QString& code, std::int16_t& index);
    QString GetProducerDescription(const QString& code);
    QString GetProducerDecorrenza(const QString& code);
    QString IsPriceListLoaded(QString& code, QString& number, QString& date, QString& vat);

    // ImportQuestion, ImportProgress, ImportWindowState: what the readers see.
    bool AskYesNo(const QString& prompt, const QString& title) override;
    float Value() const override;
    void SetValue(float value) override;
    std::int16_t CurrentTab() const override { return tIndex; }
    QString Caption() const override { return windowTitle(); }

    void colourRow(std::int32_t index, int row, std::uint32_t colour);

    bool IsLoaded = false;
    bool centreWhenFramed_ = false;
    // A resize or an activation comes in several at one user action (the
    // main window minimizes, shows and maximizes this window): their list
    // fills are joined into one, run once the action is over, so a failing
    // fill says so once, over the finished window.
    bool deferFills_ = false;
    bool fillScheduled_ = false;
    struct DeferredFills {
        explicit DeferredFills(frmImport& w)
            : w(w)
            , was(w.deferFills_)
        {
            w.deferFills_ = true;
        }
        ~DeferredFills() { w.deferFills_ = was; }
        frmImport& w;
        bool was;
    };
    // A fill yields to the event loop, where another fill of the same list
    // may start; the newer fill wins and the older one stops at its next yield.
    std::array<int, 3> fillGeneration_{};
    // While a list fills, its row changes do not look up producer details.
    std::array<bool, 3> filling_{};
    QPointer<QMdiSubWindow> lastActiveChild_;
    QString unreadableFolderReported_;
};

// An import's outcome as a run of imports counts it, the import window's own
// runs and the hidden menus' alike.
importmenu::FileImport RunOutcome(const ImportOutcome& outcome);
