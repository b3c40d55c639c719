/*
 * Tests the shared explorer window behaviour through TestExplorer, whose tree starts as a root and
 * two nodes, each with an empty placeholder child. TestExplorer records each ExpandRow call and
 * counts UpdateLayout calls. The ExplorerPattern fixture opens a SQLite workspace, builds the
 * window with standard texts and keeps references to its tree and list grids; fillList adds list
 * rows whose second column is a size. Tests drive the grids with simulated mouse, key, outline and
 * drop events and check the tooltip, drag payload, selection label, splitter geometry and folder
 * listing. A last test checks the message RequireTickedRowsDeleted throws when it refuses a
 * deletion.
 */
#include "explorers/pattern/ExplorerLook.h"
#include "explorers/pattern/ExplorerWindow.h"
#include "explorers/pattern/RowDeletion.h"
#include "platform/Failure.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/Twips.h"
#include "support/Workspace.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

using namespace vqtest;

namespace {

// An explorer of a fixed outline: a root and two nodes, each node with a
// placeholder row until it is expanded.
class TestExplorer : public ExplorerWindow
{
public:
    // The constructor runs InitControls and ShowFirstLevel itself, so every TestExplorer starts
    // with the five-row tree that ExpandingANodeReplacesItsPlaceholderOnce asserts.
    explicit TestExplorer(ExplorerTexts texts)
        : ExplorerWindow(std::move(texts))
    {
        InitControls();
        ShowFirstLevel();
    }
    // Rows passed to ExpandRow, in call order; tests compare it to see which nodes were loaded and
    // that a node loads only once.
    std::vector<int> expanded;
    // Count of UpdateLayout calls; the drop test expects 2 after two drops.
    int layouts = 0;

    // Inserts one child "figlio" directly below row r, one outline level deeper and marked as a
    // node. Rows() stays at 5 in the test, so the placeholder is removed by the window, not here.
    void ExpandRow(std::int32_t r) override
    {
        expanded.push_back(r);
        tree().AddItem(QStringLiteral("figlio"), r + 1);
        tree().SetIsSubtotal(r + 1, true);
        tree().SetRowOutlineLevel(r + 1, tree().RowOutlineLevel(r) + 1);
    }
    void InitControls() override
    {
        explorerlook::ApplyTreeLook(tree(), fgTree, false);
        explorerlook::ApplyListLook(list());
        // The labels take the tree's back colour.
        explorerlook::ApplyLabelsLook(lblDir, lblSelection, tree().BackColor(), 10);
    }
    void UpdateLayout() override { ++layouts; }
    // Builds RADICE at row 0, uno at 1 with its placeholder at 2, and due at 3 with its
    // placeholder at 4. Each node's row data is "K" plus its row index (K1, K3); the drag test
    // relies on K1.
    void ShowFirstLevel() override
    {
        grid::FlexGrid& t = tree();
        // Clearing first lets a second call rebuild the outline from row 0.
        t.SetRows(0);
        t.AddItem(QStringLiteral("RADICE"));
        t.SetIsSubtotal(0, true);
        for (const char* name : {"uno", "due"}) {
            t.AddItem(QString::fromLatin1(name));
            // Right after AddItem the node is the last row: 1 for uno, 3 for due.
            const int node = t.Rows() - 1;
            t.SetRowData(node, QStringLiteral("K%1").arg(node));
            t.SetIsSubtotal(node, true);
            t.SetRowOutlineLevel(node, 1);
            // The placeholder goes one level under its node, so collapsing the node hides it.
            t.SetRowOutlineLevel(addPlaceholder(), 2);
        }
    }
};

// The second text follows a multi-row selection count ("3 Files Selected (6.000k) "), the pair
// gives the singular and plural nouns for a row count, and the last is the header tooltip.
ExplorerTexts standardTexts()
{
    return {QStringLiteral("Prova"), QStringLiteral(" Files Selected ("), {"Articolo ", "Articoli "},
            StandardHeaderTooltip()};
}

class ExplorerPattern : public ::testing::Test
{
protected:
    // Members initialise in declaration order, so the workspace exists before the window is built
    // and outlives it.
    Workspace ws{Engine::Sqlite, false};
    TestExplorer w{standardTexts()};
    // Both references point into w, which is declared before them.
    grid::FlexGrid& t = w.tree();
    grid::FlexGrid& l = w.list();

    // Row 0 is the header, so data rows start at 1. Row i holds "r<i>", then i*1000 as its size;
    // the tabs split the text into columns. Rows 1 to 3 sum to 6000, shown as "6.000k".
    void fillList(int rows)
    {
        for (int i = 1; i <= rows; ++i)
            l.AddItem(QStringLiteral("r%1\t%2\tx").arg(i).arg(i * 1000));
    }
};

TEST_F(ExplorerPattern, HeaderTooltipShowsOnlyOverTheHeaderOfAListWithRows)
{
    // Point (10,10) lies over the header, but with no data rows there is no tooltip.
    l.userMouseMove(0, 0, 0, 0, 10, 10);
    EXPECT_EQ(w.listToolTip(), QString()) << "a list with only its header row";
    fillList(2);
    l.userMouseMove(0, 0, 0, 0, 10, 10);
    EXPECT_EQ(w.listToolTip(), StandardHeaderTooltip());
    l.userMouseMove(0, 0, grid::vbLeftButton, 0, 10, 10);
    EXPECT_EQ(w.listToolTip(), QString()) << "a button held";
    l.userMouseMove(0, 0, 0, 0, 10, 10);
    // y = 300 falls on a data row, where the header tooltip is cleared.
    l.userMouseMove(1, 0, 0, 0, 10, 300);
    EXPECT_EQ(w.listToolTip(), QString()) << "over a data row";
}

TEST_F(ExplorerPattern, ShiftDragCarriesOneEntryPerSelectedRowUnderTheNodeKey)
{
    fillList(4);
    t.SetRow(1);
    l.SetRow(1);
    l.SetRowSel(3);
    grid::DragData data;
    int effects = 1;
    // Rows 1 to 3 are selected under tree node 1 (data K1). Each entry is the node key, a
    // backslash and the row's first cell, joined by tabs. The format must be 15 and effects must
    // be left unchanged.
    w.fgList_OLEStartDrag(data, effects);
    EXPECT_EQ(data.format, 15);
    EXPECT_EQ(data.text, QStringLiteral("K1\\r1\tK1\\r2\tK1\\r3"));
    EXPECT_EQ(effects, 1);

    // Shift cancels the grid's own mouse-down; a plain press does not.
    EXPECT_FALSE(l.userMouseDown(2, 0, grid::vbLeftButton, grid::vbShiftMask, 10, 300));
    EXPECT_TRUE(l.userMouseDown(2, 0, grid::vbLeftButton, 0, 10, 300));
}

TEST_F(ExplorerPattern, ExpandingANodeReplacesItsPlaceholderOnce)
{
    ASSERT_EQ(t.Rows(), 5);
    // Row 2 is an empty placeholder, so expanding node 1 calls ExpandRow once.
    t.SetIsCollapsed(1, grid::flexOutlineCollapsed);
    t.SetIsCollapsed(1, grid::flexOutlineExpanded);
    EXPECT_EQ(w.expanded, std::vector<int>{1});
    EXPECT_EQ(t.TextMatrix(2, 0), QStringLiteral("figlio"));
    EXPECT_EQ(t.Rows(), 5) << "the placeholder gave way to the child";

    // Again: the next row has text now, nothing is removed or loaded.
    t.SetIsCollapsed(1, grid::flexOutlineCollapsed);
    // The row below now has text, so this expansion does not reach ExpandRow.
    t.SetIsCollapsed(1, grid::flexOutlineExpanded);
    EXPECT_EQ(w.expanded.size(), 1u);

    // The last row has no row below it.
    t.AddItem(QStringLiteral("ultimo"));
    t.SetIsSubtotal(t.Rows() - 1, true);
    t.SetIsCollapsed(t.Rows() - 1, grid::flexOutlineCollapsed);
    t.SetIsCollapsed(t.Rows() - 1, grid::flexOutlineExpanded);
    // A node on the last row has nothing below to test, so it is not loaded.
    EXPECT_EQ(w.expanded.size(), 1u);

    // While the tree does not paint, the placeholder stays.
    t.SetRedraw(0);
    t.SetIsCollapsed(3, grid::flexOutlineCollapsed);
    t.SetIsCollapsed(3, grid::flexOutlineExpanded);
    // Node 3 was expanded while redraw was off, so its placeholder at row 4 is still empty.
    t.SetRedraw(1);
    EXPECT_EQ(t.TextMatrix(4, 0), QString());
}

TEST_F(ExplorerPattern, OutlineOfTheWholeTreeIsCancelled)
{
    bool cancel = false;
    // Row -1 stands for the whole tree: the collapse is cancelled and no node is loaded.
    w.fgTree_BeforeCollapse(-1, 1, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(w.expanded.empty());
}

TEST_F(ExplorerPattern, ArrowKeysAndDoubleClickSetTheCurrentNodeState)
{
    t.SetRow(3);
    // Key codes 37, 39 and 40 are the left, right and down arrows. Left collapses the current node
    // and right expands it.
    t.userKeyDown(37, 0);
    EXPECT_EQ(t.IsCollapsed(3), grid::flexOutlineCollapsed);
    t.SetRow(3);
    t.userKeyDown(39, 0);
    EXPECT_EQ(t.IsCollapsed(3), grid::flexOutlineExpanded);
    EXPECT_EQ(w.expanded, std::vector<int>{3}) << "the right arrow loads the node through its placeholder";

    t.SetRow(1);
    t.SetIsCollapsed(1, grid::flexOutlineCollapsed);
    t.userKeyDown(40, 0); // down moves the cursor, changes no node
    EXPECT_EQ(t.IsCollapsed(1), grid::flexOutlineCollapsed);

    t.SetRow(1);
    // Each double-click toggles the current node between expanded and collapsed.
    t.userDblClick();
    EXPECT_EQ(t.IsCollapsed(1), grid::flexOutlineExpanded);
    t.userDblClick();
    EXPECT_EQ(t.IsCollapsed(1), grid::flexOutlineCollapsed);
}

TEST_F(ExplorerPattern, SelectionLabelCountsRowsOrSumsTheSelection)
{
    fillList(12);
    l.SetRow(1);
    // With a single row selected, the label counts every data row with the plural noun.
    w.UpdateFileSelectionLabel();
    EXPECT_EQ(w.lblSelection->text(), QStringLiteral("12 Articoli "));

    l.SetRowSel(3); // rows 1 to 3: 1000 + 2000 + 3000
    w.UpdateFileSelectionLabel();
    EXPECT_EQ(w.lblSelection->text(), QStringLiteral("3 Files Selected (6.000k) "));

    std::int16_t n = 7;
    w.ShowObjectCount(n);
    // While more than one row is selected, ShowObjectCount leaves the selection label as it is.
    EXPECT_EQ(w.lblSelection->text(), QStringLiteral("3 Files Selected (6.000k) ")) << "a selection keeps its label";
    l.SetRow(2);
    w.ShowObjectCount(n);
    // The "Oggetti" noun is not among the window texts passed in.
    EXPECT_EQ(w.lblSelection->text(), QStringLiteral("7 Oggetti "));
}

TEST_F(ExplorerPattern, EveryCountAgreesInNumberWithItsNoun)
{
    const struct {
        int rows;
        const char* objects;
        const char* articles;
    } cases[] = {{0, "0 Oggetti ", "0 Articoli "}, {1, "1 Oggetto ", "1 Articolo "}, {2, "2 Oggetti ", "2 Articoli "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // Resets the list to its header only, so each case counts just its own rows.
        l.SetRows(1);
        fillList(c.rows);
        w.ShowObjectCount(c.rows);
        EXPECT_EQ(w.lblSelection->text(), QString::fromUtf8(c.objects));
        if (c.rows > 0)
            l.SetRow(1); // one row selected: still the count of rows
        w.UpdateFileSelectionLabel();
        EXPECT_EQ(w.lblSelection->text(), QString::fromUtf8(c.articles));
    }
}

// 32768 is one past the int16 maximum, and the count must not wrap.
TEST_F(ExplorerPattern, ASelectionPastSixteenBitsIsCountedWhole)
{
    fillList(32768);
    l.Select(1, 0, l.Rows() - 1, 0);
    w.UpdateFileSelectionLabel();
    EXPECT_TRUE(w.lblSelection->text().startsWith(QStringLiteral("32768 Files Selected ("))) << w.lblSelection->text().toStdString();
}

TEST_F(ExplorerPattern, WindowTextsAreTheWindowsOwn)
{
    // Nouns without a trailing space give "2 Articoli" with none, so spacing comes only from the
    // texts. The sizes 1 and 2 sum to "3k".
    TestExplorer stat({QStringLiteral("Famiglie Statistiche"), QStringLiteral("  Selected ("), {"Articolo", "Articoli"},
                       QStringLiteral("Click headers to sort columns, shift-drag selected  into NotePad or Word.")});
    stat.list().AddItem(QStringLiteral("a\t1"));
    stat.list().AddItem(QStringLiteral("b\t2"));
    stat.list().SetRow(1);
    stat.list().SetRowSel(2);
    stat.UpdateFileSelectionLabel();
    EXPECT_EQ(stat.lblSelection->text(), QStringLiteral("2  Selected (3k) "));
    stat.list().SetRow(1);
    stat.UpdateFileSelectionLabel();
    EXPECT_EQ(stat.lblSelection->text(), QStringLiteral("2 Articoli"));
    stat.list().userMouseMove(0, 0, 0, 0, 1, 1);
    EXPECT_EQ(stat.listToolTip(), QStringLiteral("Click headers to sort columns, shift-drag selected  into NotePad or Word."));
}

TEST_F(ExplorerPattern, DropsSetTheTreeWidthAndTheSplitterStretchesWhileDragged)
{
    // Twips: left 50, top 600, width 4000, height 3000.
    ui::twips::Move(w.fgTree, 50, 600, 4000, 3000);
    // A drop on the tree at x = 2500 makes the tree 2500 wide.
    w.fgTree_DragDrop(nullptr, 2500, 10);
    EXPECT_EQ(ui::twips::Width(w.fgTree), 2500);
    w.fgList_DragDrop(nullptr, 300, 10);
    // A drop on the list at x = 300 adds the tree's left and new width: 50 + 2500 + 300 = 2850.
    EXPECT_EQ(ui::twips::Width(w.fgTree), 50 + 2500 + 300);
    EXPECT_EQ(w.layouts, 2);

    ui::twips::Move(w.picDrag, 4000, 0, 50, 3000);
    // A right press leaves the splitter as it is. A left press stretches it to 32000 tall from top
    // -10000 for the drag.
    w.picDrag_MouseDown(grid::vbRightButton, 0, 1, 1);
    EXPECT_EQ(ui::twips::Height(w.picDrag), 3000);
    w.picDrag_MouseDown(grid::vbLeftButton, 0, 1, 1);
    EXPECT_EQ(ui::twips::Height(w.picDrag), 32000);
    EXPECT_EQ(ui::twips::Top(w.picDrag), -10000);
}

TEST_F(ExplorerPattern, FolderListingShowsFilesOrSaysTheFolderCannotBeRead)
{
    const QString folder = ws.root() + QStringLiteral("/cartella");
    QDir().mkpath(folder);
    // A name with a tab checks that a file name is not split across list columns.
    for (const char* name : {"b.txt", "a\tb.txt", "c.txt"}) {
        QFile f(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
    }
    t.SetRowData(1, folder);
    t.SetRow(1);
    w.ShowFolderFiles();
    ASSERT_EQ(l.Rows(), 4);
    EXPECT_EQ(l.TextMatrix(1, 0), QStringLiteral("a\tb.txt")) << "a tab in a name stays in its cell";
    // Each file holds 2048 bytes and shows as "2".
    EXPECT_EQ(l.TextMatrix(1, 1), QStringLiteral("2"));
    EXPECT_EQ(w.lblSelection->text(), QStringLiteral("3 Articoli "));
    // The directory label shows the node's text, " uno", not its path.
    EXPECT_EQ(w.lblDir->text(), QStringLiteral(" uno"));

    t.SetRowData(1, folder + QStringLiteral("/manca"));
    w.ShowFolderFiles();
    EXPECT_EQ(l.Rows(), 1);
    // For an unreadable folder the list drops back to its header and the label names the path.
    EXPECT_EQ(w.lblSelection->text(), QStringLiteral("Cannot read ") + folder + QStringLiteral("/manca"));
}

// A refused deletion of ticked rows says each count with its noun, and the
// words that go with it, in the same number.
TEST(TickedRowsRefusal, CountsAgreeWithTheirNouns)
{
    const QString start = QStringLiteral("Eliminazione annullata: ");
    const QString end = QString::fromUtf8(". Nessun dato è stato eliminato: aggiornare l'elenco e riprovare.");
    const QString oneLost = QString::fromUtf8("non è stata trovata nel database così come è mostrata (modificata o "
                                              "eliminata nel frattempo)");
    const QString manyLost = QString::fromUtf8("non sono state trovate nel database così come sono mostrate "
                                               "(modificate o eliminate nel frattempo)");
    struct Case {
        ado::KeyedDeleteTally tally; // keys, deleted, notFound, overKeys, overRows
        QString says;
    };
    // notFound gives the "su <keys>" wording, and overKeys/overRows give the "corrisponde a"
    // wording. When both are non-zero, the over-match part comes first, joined with "; ".
    const std::vector<Case> cases = {
        {{1, 0, 1, 0, 0}, QStringLiteral("1 riga selezionata su 1 ") + oneLost},
        {{5, 3, 2, 0, 0}, QStringLiteral("2 righe selezionate su 5 ") + manyLost},
        {{1, 2, 0, 1, 2}, QStringLiteral("1 riga selezionata corrisponde a 2 righe del database")},
        {{3, 7, 0, 3, 7}, QStringLiteral("3 righe selezionate corrispondono a 7 righe del database")},
        {{2, 2, 1, 1, 2},
         QStringLiteral("1 riga selezionata corrisponde a 2 righe del database; 1 riga selezionata su 2 ") + oneLost},
    };
    for (const Case& c : cases) {
        try {
            RequireTickedRowsDeleted(c.tally);
            // Reaching here means nothing was thrown for a refused tally.
            ADD_FAILURE() << "refused: " << c.says.toStdString();
        } catch (const Failure& e) {
            EXPECT_EQ(e.message(), start + c.says + end);
        }
    }
    // All keys deleted, with none missing and none over-matched, is accepted.
    EXPECT_NO_THROW(RequireTickedRowsDeleted({4, 4, 0, 0, 0}));
}

} // namespace
