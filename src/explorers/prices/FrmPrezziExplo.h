#pragma once

#include "explorers/pattern/ExplorerWindow.h"
#include "explorers/prices/ListTypeAhead.h"
#include "platform/ado/Recordset.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class ArticleDetailPanel;
namespace ui {
class TabStrip;
}

// The price-list explorer "Listino Prodotti": on the left the tree of
// producers, their price lists and each list's families; on the right the
// list of what the chosen node holds (a producer's price-list headers, or the
// articles of a price list or family) with a search over the articles; under
// the list a row of buttons and the article detail panel.
//
// The tree is built whole when the window opens, from three queries. Each
// article row carries its own key (ArticleKey) in its RowData, so the key
// travels with the row through any sort.
class FrmPrezziExplo : public ExplorerWindow
{
    Q_OBJECT
public:
    explicit FrmPrezziExplo(QWidget* parent = nullptr);
    ~FrmPrezziExplo() override;

    // ---- public procedures
    void ExpandRow(std::int32_t r) override;
    void InitControls() override;
    void UpdateLayout() override;
    void ShowFirstLevel() override;
    // Reached from the main window's popup item "Rimuovi Dettagli".
    Q_INVOKABLE void mnuPopUpRemoveDetail_Click();

    // ---- controls besides the pattern's
    QLineEdit* TxtCerca = nullptr;
    QPushButton* cmdFilter = nullptr;  // search all articles
    QPushButton* cmdFilter2 = nullptr; // search within the selected node
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSelectAll = nullptr;
    QPushButton* cmdDeselectAll = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdExcel = nullptr;
    // The detail panel: the tab strip (element 0 of its control array), its
    // two pages, and on page 0 the product picture and the description.
    ui::TabStrip* TabStrip1 = nullptr;
    std::array<QWidget*, 2> PDettagli{};
    QLabel* PictureMy = nullptr;
    QLabel* LblDescArt = nullptr;

    // ---- this window's handlers
    void Form_Load();
    void fgTree_RowChanged();
    void fgList_SelectionChanged();
    void cmdFilter_Click();
    void cmdFilter2_Click();
    // A click on the list's column header col: sorts the list by that column,
    // ascending, or descending on a second click of the same header.
    void fgList_HeaderClick(int col);

    // ---- the list; public so that tests can drive them
    void ShowNodeList();
    void FilterArticles(bool visible);
    void InitListColumns();
    void InitArticleListColumns();

    // ---- the ticks, deletion, export, list events and detail panel
    void cmdDelete_Click();
    void cmdSelectAll_Click();
    void cmdDeselectAll_Click();
    void cmdExcel_Click();
    void fgList_BeforeEdit(int Row, int Col, bool& Cancel);
    void ResetTypeAhead();
    void TypeAheadSearch(int& KeyAscii);
    void ShowListPopupMenu(int Button, int Shift, float X, float Y);
    void RefreshArticleDetail();
    void ShowSelectedTabPage();
    // What the detail panel shows of the article; for tests.
    ArticleDetailPanel& detailPanel() { return *detail_; }
    // The type-ahead text; for tests.
    const QString& typeAheadText() const { return typeAhead_.text(); }

    // The column the list was last sorted by (-1 none) and whether descending.
    int sortColumn() const { return sortColumn_; }
    bool sortDescending() const { return sortDescending_; }

protected:
    void LoadCollapsedNode(int row) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void holdLayoutMinimum();
    void wireHandlers();

    // Layout pieces, in twips; p is two pixels.
    // The tree under the search box, the search box as wide as the tree, and
    // the frame lblDir right of the tree with room for the buttons under it.
    void placeFrame();
    // The list inside the frame, shortened by the detail panel under it.
    void placeListWithPanel(std::int16_t p);
    // The list inside the frame, as tall as the frame allows.
    void placeListPlain(std::int16_t p);
    // The five buttons under the frame, right-aligned from cmdDelete.
    void placeButtonRow();
    void placeTabStripUnderList();
    // The picture at the right edge of page 0 (never left of 5040 twips), the
    // description up to it.
    void placePictureAndDescription();
    void keepPageOnTabStrip();
    void hideDetailPanel();
    // The arrangement without the panel: the list as tall as the frame allows.
    void layoutWithoutPanel();
    // A list filled anew: the panel forgets the article it showed.
    void forgetShownArticle();
    // The status label over the list, and the splitter between tree and frame.
    void placeTail(std::int16_t p);

    // The article list bound to an article result, each row given its key.
    // Returns the number of articles.
    int bindArticles(const ado::RecordsetPtr& articles);
    void applyArticleColumns();
    enum class NodeListFill { Done, ListGone };
    // ShowNodeList's fill; ListGone when the node's price list is no longer
    // in the database.
    NodeListFill fillNodeList();
    void runFilter(bool visible);
    void showNoValues();
    void ShowArticleDetail();
    // After a deletion: the look, the tree and the list from the database.
    void rebuildAfterDeletion();

    // The family view mode in force when the window opened (FamilyViewMode):
    // kept for its caption, tree, lists and searches until it is closed.
    std::int32_t viewMode_ = 0;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    ListTypeAhead typeAhead_;
    std::unique_ptr<ArticleDetailPanel> detail_;
};
