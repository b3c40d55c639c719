/*
 * Exercises the grid control at two levels: FlexGrid on its own, driven through its properties and
 * its user* entry points that stand for mouse and key input, and FlexGridView, the widget around
 * it, driven by real Qt events and read back through scroll bars, hit tests and grabbed pixels.
 * Most tests build a grid with makeList (one fixed header row plus tab-split data rows) or
 * makeTree (no fixed rows, outline levels), act on it, then compare texts through dump or
 * shownTexts. Event handlers are plain assignable members, so EventLog and the tests' own lambdas
 * replace one another and the last one assigned wins. The view tests call show and processEvents
 * before asking for geometry, since layout happens in the event loop. The binding tests run once
 * per database engine, each with its own Workspace.
 */
#include "platform/grid/CellFormat.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/Twips.h"
#include "shell/Varie.h"
#include "platform/ado/Error.h"
#include "support/Workspace.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <QPoint>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vqtest;
using grid::FlexGrid;

namespace {

// The cells of every row, tab-joined, for compact comparisons.
QStringList dump(const FlexGrid& g)
{
    QStringList out;
    // Row 0 is read too, so in a list the first entry of the result is the header; the loops stop
    // at Rows and Cols, so no out-of-range cell is read.
    for (int r = 0; r < g.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.Cols(); ++c)
            cells << g.TextMatrix(r, c);
        // Cells are joined with '|': a row holding "x" in three columns reads "x||", as the shape
        // cases expect.
        out << cells.join(u'|');
    }
    return out;
}

// A list as the windows build it: one header row, then data rows.
void makeList(FlexGrid& g, int cols, const QStringList& header, const QStringList& items)
{
    g.SetCols(cols);
    // Shrinking to one row first discards any rows the grid held, leaving row 0 alone to become
    // the fixed header.
    g.SetRows(1);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    // Only as many header cells are written as names are given; further header cells keep their
    // text.
    for (int c = 0; c < header.size(); ++c)
        g.SetTextMatrix(0, c, header[c]);
    // Each item is appended below the last row and split on tabs across the columns.
    for (const QString& item : items)
        g.AddItem(item);
}

// Records the events a grid raises, in order.
struct EventLog {
    QStringList events;
    // Assigning these three handlers replaces whatever the grid had, and a test that assigns one
    // of them later takes it over from the log. The lambdas hold this, so the log must stay in
    // place and outlive any event the grid raises.
    explicit EventLog(FlexGrid& g)
    {
        // Row() is read inside the handler, so the entry shows the row the cursor has already
        // moved to.
        g.RowChanged = [this, &g] { events << QStringLiteral("RowChanged %1").arg(g.Row()); };
        g.SelectionChanged = [this, &g] { events << QStringLiteral("SelectionChanged %1").arg(g.SelectedRows()); };
        // The cancel flag is left untouched, so collapsing and expanding go ahead while being
        // logged.
        g.BeforeCollapse = [this](int row, int state, bool&) {
            events << QStringLiteral("BeforeCollapse %1 %2").arg(row).arg(state);
        };
    }
};

TEST(GridShape, AddItemRemoveItemAndResizing)
{
    struct Case {
        const char* name;
        std::function<void(FlexGrid&)> act;
        QStringList expected;
    };
    // Every case starts from header H0|H1|H2 and no data rows. In the insert case a and c fill
    // rows 1 and 2, and AddItem("b\t2", 2) puts b before c; in the append case one item makes Rows
    // 2, so row 2 is the end and AddItem adds there. The resize case keeps a|b after Cols drops to
    // 2, while the new row 2 is blank.
    const Case cases[] = {
        {"parts beyond the columns are dropped, missing ones empty",
         [](FlexGrid& g) { g.AddItem("a\tb\tc\td"); g.AddItem("x"); },
         {"H0|H1|H2", "a|b|c", "x||"}},
        {"AddItem at a row inserts before it",
         [](FlexGrid& g) { g.AddItem("a"); g.AddItem("c"); g.AddItem("b\t2", 2); },
         {"H0|H1|H2", "a||", "b|2|", "c||"}},
        {"AddItem at Rows appends", [](FlexGrid& g) { g.AddItem("a"); g.AddItem("b", 2); }, {"H0|H1|H2", "a||", "b||"}},
        {"RemoveItem closes the gap",
         [](FlexGrid& g) { g.AddItem("a"); g.AddItem("b"); g.AddItem("c"); g.RemoveItem(2); },
         {"H0|H1|H2", "a||", "c||"}},
        {"Rows = 1 drops every data row", [](FlexGrid& g) { g.AddItem("a"); g.SetRows(1); }, {"H0|H1|H2"}},
        {"growing Rows adds empty rows, Cols keeps the cells",
         [](FlexGrid& g) { g.AddItem("a\tb\tc"); g.SetRows(3); g.SetCols(2); },
         {"H0|H1", "a|b", "|"}},
        {"empty parts are kept", [](FlexGrid& g) { g.AddItem("\t\tz"); }, {"H0|H1|H2", "||z"}},
    };
    // A new grid per case keeps rows and settings of one case out of the next; the case name is
    // streamed so a failure says which case broke.
    for (const Case& c : cases) {
        FlexGrid g;
        makeList(g, 3, {"H0", "H1", "H2"}, {});
        c.act(g);
        EXPECT_EQ(dump(g), c.expected) << c.name;
    }
}

TEST(GridShape, MissingCellsReadEmptyAndRefuseWrites)
{
    FlexGrid g;
    makeList(g, 2, {"A", "B"}, {"1\t2"});
    // Reads are lenient: a row past the end, a column past the end and a negative row all give
    // empty text, and RowData of a missing row gives an invalid QVariant rather than an error.
    EXPECT_EQ(g.TextMatrix(5, 0), "");
    EXPECT_EQ(g.TextMatrix(1, 9), "");
    EXPECT_EQ(g.TextMatrix(-1, 0), "");
    EXPECT_FALSE(g.RowData(7).isValid());
    // Writes are strict: the grid has rows 0 and 1 only, so row 2 and row -1 throw. AddItem
    // accepts a position up to Rows (2, meaning append) and throws for 3.
    EXPECT_THROW(g.SetTextMatrix(2, 0, "x"), grid::Error);
    EXPECT_THROW(g.SetRowData(-1, "x"), grid::Error);
    EXPECT_THROW(g.RemoveItem(2), grid::Error);
    EXPECT_THROW(g.AddItem("x", 3), grid::Error);
    // The cursor cell: Text follows Row and Col.
    g.SetRow(1);
    g.SetCol(1);
    EXPECT_EQ(g.Text(), "2");
    // SetText writes through the same cursor cell, here row 1, column 1.
    g.SetText("3");
    EXPECT_EQ(g.TextMatrix(1, 1), "3");
}

TEST(GridSelection, SettingRowSelectsItAndRaisesEventsBeforeReturning)
{
    FlexGrid g;
    makeList(g, 2, {"A", "B"}, {"a", "b", "c", "d"});
    // The log is made after the list is filled, so makeList's AddItem calls leave no entries.
    EventLog log(g);

    // Both events are raised inside SetRow, RowChanged first; RowSel follows the cursor and that
    // one row becomes the selection.
    g.SetRow(2);
    EXPECT_EQ(log.events, QStringList({"RowChanged 2", "SelectionChanged 1"}));
    EXPECT_EQ(g.RowSel(), 2);
    EXPECT_TRUE(g.IsSelected(2));

    log.events.clear();
    g.SetRow(2); // same row: nothing moved
    EXPECT_TRUE(log.events.isEmpty());
    g.SetRow(9); // outside the grid: ignored
    g.SetRow(-1);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_TRUE(log.events.isEmpty());

    // RowSel 4 with the cursor at 2 selects rows 2 to 4, three rows; only SelectionChanged is
    // raised and the cursor stays.
    g.SetRowSel(4);
    EXPECT_EQ(log.events, QStringList({"SelectionChanged 3"}));
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.SelectedRows(), 3);

    // Select reaching back over the header selects data rows only.
    g.Select(2, 1, 0, 0);
    // Select(2, 1, 0, 0) spans rows 2 down to 0; row 0 is fixed, so rows 1 and 2 remain, while Col
    // and ColSel take 1 and 0 as given.
    EXPECT_EQ(g.SelectedRows(), 2);
    EXPECT_FALSE(g.IsSelected(0));
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.ColSel(), 0);

    // Emptying the list takes the cursor back to the header and the selection away.
    log.events.clear();
    // With no data rows left, the cursor drops to the header row 0 and both events come once, in
    // the same order as for SetRow.
    g.SetRows(1);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.SelectedRows(), 0);
    EXPECT_EQ(log.events, QStringList({"RowChanged 0", "SelectionChanged 0"}));
    g.SetRow(1); // a list without data rows stays usable
    EXPECT_EQ(g.Row(), 0);
}

TEST(GridSelection, ClicksSelectSeveralRowsInListsAndOneInTrees)
{
    struct Click {
        int row;
        int shift;
    };
    struct Case {
        const char* name;
        int fixedRows;
        std::vector<Click> clicks;
        std::vector<int> selected; // in selection order
        int row;
        int rowSel;
    };
    // The masks go into Click::shift; 0 means a plain click.
    const int ctrl = grid::vbCtrlMask, shift = grid::vbShiftMask;
    // Traced for the ctrl-out case: 4 is selected, ctrl-2 adds 2, ctrl-4 removes 4, leaving {2}
    // while Row and RowSel still move to the clicked 4. For shift-click upwards the cursor stays
    // at 5, RowSel becomes 3 and rows 3 to 5 come out ascending. With no fixed rows the ctrl
    // modifier is ignored and only the last click is selected.
    const Case cases[] = {
        {"plain click", 1, {{3, 0}}, {3}, 3, 3},
        {"ctrl-click adds in click order", 1, {{4, 0}, {2, ctrl}, {5, ctrl}}, {4, 2, 5}, 5, 5},
        {"ctrl-click again takes a row out", 1, {{4, 0}, {2, ctrl}, {4, ctrl}}, {2}, 4, 4},
        {"shift-click selects the range from the cursor", 1, {{2, 0}, {5, shift}}, {2, 3, 4, 5}, 2, 5},
        {"shift-click upwards", 1, {{5, 0}, {3, shift}}, {3, 4, 5}, 5, 3},
        {"a click on the header changes nothing", 1, {{3, 0}, {0, 0}}, {3}, 3, 3},
        {"trees select one row", 0, {{1, 0}, {3, ctrl}}, {3}, 3, 3},
    };
    for (const Case& c : cases) {
        FlexGrid g;
        makeList(g, 2, {"H", "H"}, {"a", "b", "c", "d", "e"});
        // Setting FixedRows after the list is filled is what tells the one-row case from the list
        // cases; with 0, row 0 becomes an ordinary row.
        g.SetFixedRows(c.fixedRows);
        int clicksSeen = 0;
        g.Click = [&] { ++clicksSeen; };
        for (const Click& k : c.clicks) {
            // The arguments are row, column, button, shift mask, then x and y. Every press is
            // followed by userClick, and Click is expected once per press even for the header
            // click that selects nothing.
            g.userMouseDown(k.row, 0, grid::vbLeftButton, k.shift, 0, 0);
            g.userClick();
        }
        std::vector<int> selected;
        // SelectedRow(i) gives rows in the order they joined the selection, which is what the ctrl
        // cases compare.
        for (int i = 0; i < g.SelectedRows(); ++i)
            selected.push_back(g.SelectedRow(i));
        EXPECT_EQ(selected, c.selected) << c.name;
        EXPECT_EQ(g.Row(), c.row) << c.name;
        EXPECT_EQ(g.RowSel(), c.rowSel) << c.name;
        EXPECT_EQ(clicksSeen, int(c.clicks.size())) << c.name;
    }
}

TEST(GridSelection, CancelledMouseDownNeitherSelectsNorReportsTheButton)
{
    FlexGrid g;
    makeList(g, 1, {"H"}, {"a", "b"});
    g.SetRow(1);
    int buttonEvents = 0;
    // Counts button reports, to show that a cancelled press raises none.
    g.MouseButtonEvent = [&](int, int, float, float) { ++buttonEvents; };
    // The explorers' shift-drag: cancel the press and drag the selected rows instead.
    grid::DragData dragged;
    // The handler reads the first selected row, still row 1 ("a") because the cancelled press
    // moved nothing, so the drag text becomes "K\a".
    g.OLEStartDrag = [&](grid::DragData& data, int&) { data.SetData("K\\" + g.TextMatrix(g.SelectedRow(0), 0), 15); };
    g.BeforeMouseDown = [&](int, int shift, float, float, bool& cancel) {
        // Only a shift press is cancelled; the right-button press below, without shift, goes
        // through.
        cancel = (shift & grid::vbShiftMask) != 0;
        if (cancel)
            dragged = g.OLEDrag();
    };
    // userMouseDown returns false when BeforeMouseDown cancels it; OLEDrag, called from inside
    // that handler, has raised OLEStartDrag and returned its data before the press returns.
    EXPECT_FALSE(g.userMouseDown(2, 0, grid::vbLeftButton, grid::vbShiftMask, 0, 0));
    EXPECT_EQ(dragged.text, "K\\a");
    EXPECT_EQ(dragged.format, 15);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(buttonEvents, 0);
    // An accepted press returns true and is reported once, yet the right button does not move the
    // cursor.
    EXPECT_TRUE(g.userMouseDown(2, 0, grid::vbRightButton, 0, 0, 0));
    EXPECT_EQ(g.Row(), 1) << "the right button leaves the selection";
    EXPECT_EQ(buttonEvents, 1);
}

// A tree as the explorers build it: root, producers, price lists, families
// (level 4, there is no level 3), and a plain placeholder row.
void makeTree(FlexGrid& g)
{
    // Zero rows and zero fixed rows first, so every added row is a node with no header above.
    g.SetCols(1);
    g.SetRows(0);
    g.SetFixedRows(0);
    // Rows come out as 0 ROOT, 1 P1, 2 L1, 3 F1, 4 F2, 5 L2, 6 P2, 7 L3, 8 P3 and 9 the
    // placeholder; the tests below use these indices.
    const std::pair<const char*, int> nodes[] = {
        {"ROOT", 0}, {"P1", 1}, {"L1", 2}, {"F1", 4}, {"F2", 4}, {"L2", 2}, {"P2", 1}, {"L3", 2}, {"P3", 1},
    };
    for (const auto& [text, level] : nodes) {
        g.AddItem(text);
        // Rows()-1 is the row AddItem just appended.
        g.SetIsSubtotal(g.Rows() - 1, true);
        g.SetRowOutlineLevel(g.Rows() - 1, level);
    }
    g.AddItem(""); // placeholder under P3: no outline settings of its own
}

QStringList shownTexts(const FlexGrid& g)
{
    QStringList out;
    // shownRows lists only the rows not hidden by a closed node, each with its row index, depth,
    // hasChildren and continuing bits.
    for (const auto& s : g.shownRows())
        out << g.TextMatrix(s.row, 0);
    return out;
}

TEST(GridOutline, ClosedNodesHideTheDeeperRowsBelowThem)
{
    struct Case {
        const char* name;
        std::function<void(FlexGrid&)> act;
        QStringList shown;
    };
    // Traced for P1 closed (state 2): the rows after row 1 deeper than level 1, L1, F1, F2 and L2,
    // hide until P2 at level 1. L1 closed hides F1 and F2 at level 4 and stops at L2, level 2. The
    // placeholder has no level set, yet P3 closed hides it. Outline(1) leaves the producers
    // closed; Outline(2) opens them but leaves the price lists closed, so the families stay hidden
    // while the placeholder under P3 shows.
    const Case cases[] = {
        {"all open", [](FlexGrid&) {}, {"ROOT", "P1", "L1", "F1", "F2", "L2", "P2", "L3", "P3", ""}},
        {"a producer closed", [](FlexGrid& g) { g.SetIsCollapsed(1, 2); },
         {"ROOT", "P1", "P2", "L3", "P3", ""}},
        {"a price list closed hides its level-4 families",
         [](FlexGrid& g) { g.SetIsCollapsed(2, 2); }, {"ROOT", "P1", "L1", "L2", "P2", "L3", "P3", ""}},
        {"a plain row under a closed node is hidden", [](FlexGrid& g) { g.SetIsCollapsed(8, 2); },
         {"ROOT", "P1", "L1", "F1", "F2", "L2", "P2", "L3", "P3"}},
        {"the root closed hides everything", [](FlexGrid& g) { g.SetIsCollapsed(0, 2); }, {"ROOT"}},
        {"an inner closed node stays closed when its parent opens again",
         [](FlexGrid& g) { g.SetIsCollapsed(2, 2); g.SetIsCollapsed(1, 2); g.SetIsCollapsed(1, 0); },
         {"ROOT", "P1", "L1", "L2", "P2", "L3", "P3", ""}},
        {"Outline(1) opens the root only", [](FlexGrid& g) { g.Outline(1); }, {"ROOT", "P1", "P2", "P3"}},
        {"Outline(2) opens the producers", [](FlexGrid& g) { g.Outline(2); },
         {"ROOT", "P1", "L1", "L2", "P2", "L3", "P3", ""}},
    };
    // Each case acts on a fresh tree, so a node closed in one case stays out of the next.
    for (const Case& c : cases) {
        FlexGrid g;
        makeTree(g);
        c.act(g);
        EXPECT_EQ(shownTexts(g), c.shown) << c.name;
    }
}

TEST(GridOutline, TreeDepthsFollowTheNodesNotTheLevelNumbers)
{
    FlexGrid g;
    makeTree(g);
    // Depth counts the nodes above a row in the tree, not its outline level.
    std::vector<int> depths;
    std::vector<bool> children;
    for (const auto& s : g.shownRows()) {
        depths.push_back(s.depth);
        children.push_back(s.hasChildren);
    }
    // F1 and F2 have level 4 but depth 3, one below L1; the placeholder, with no level of its own,
    // gets depth 2 under P3.
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 2, 1, 2}));
    // P3 reports children only because of the placeholder row below it; L2 and L3 are followed by
    // shallower rows and report none.
    EXPECT_EQ(children, (std::vector<bool>{true, true, true, false, false, false, true, false, true, false}));
    // P1's line runs on down to P2; L2 is P1's last child.
    EXPECT_TRUE(g.shownRows()[1].continuing & (1u << 1));
    // Bit d of continuing is set when the line at depth d goes on to a later sibling; shown row 5
    // is L2, and no depth-2 sibling follows it under P1.
    EXPECT_FALSE(g.shownRows()[5].continuing & (1u << 2));
}

TEST(GridOutline, BeforeCollapseIsRaisedAndCanCancelOrReshapeTheTree)
{
    FlexGrid g;
    makeTree(g);
    // Outline(1) closes the producers, so P3 starts closed.
    g.Outline(1);
    // The log's BeforeCollapse recorder is replaced just below by a handler that writes to the
    // same events list.
    EventLog log(g);

    // Expanding P3 whose next row is a placeholder: the handler swaps the
    // placeholder for real children, as the explorers do, and the node opens.
    g.BeforeCollapse = [&](int row, int state, bool& cancel) {
        // Logging comes first, so even cancelled requests show up in the log.
        log.events << QStringLiteral("BeforeCollapse %1 %2").arg(row).arg(state);
        // A row of -1 marks a whole-outline change such as Outline(n); this handler refuses those.
        if (row < 0) {
            cancel = true;
            return;
        }
        // State 0 is an expand; an empty first cell in the next row marks the placeholder.
        if (state == 0 && g.TextMatrix(row + 1, 0).isEmpty()) {
            // The placeholder at row 9 is removed and L9 inserted at the same index before the
            // handler returns, so the grid opens P3 over the new child.
            g.RemoveItem(row + 1);
            g.AddItem("L9", row + 1);
            g.SetIsSubtotal(row + 1, true);
            g.SetRowOutlineLevel(row + 1, 2);
        }
    };
    // Expanding P3 (row 8) raises one BeforeCollapse with state 0 and then shows L9 under it.
    g.SetIsCollapsed(8, 0);
    EXPECT_EQ(log.events, QStringList({"BeforeCollapse 8 0"}));
    EXPECT_EQ(shownTexts(g), QStringList({"ROOT", "P1", "P2", "P3", "L9"}));
    // Asking for the state a node already has raises nothing.
    g.SetIsCollapsed(8, 0); // already open: nothing raised
    EXPECT_EQ(log.events.size(), 1);

    // A handler that cancels every whole-outline change.
    g.Outline(2);
    // Outline(2) reports row -1 with state 2 and, being cancelled, leaves the tree as it was.
    EXPECT_EQ(log.events.last(), "BeforeCollapse -1 2");
    EXPECT_EQ(shownTexts(g), QStringList({"ROOT", "P1", "P2", "P3", "L9"}));

    // A handler that cancels everything: the request to close P3 leaves it open (0).
    g.BeforeCollapse = [](int, int, bool& cancel) { cancel = true; };
    g.SetIsCollapsed(8, 2);
    EXPECT_EQ(g.IsCollapsed(8), 0);
    // userToggleNode takes the same BeforeCollapse path, so P1 stays closed (2).
    g.userToggleNode(1);
    EXPECT_EQ(g.IsCollapsed(1), 2);
}

TEST(GridSort, StableByColSortKeepingEverythingARowHolds)
{
    FlexGrid g;
    // Price lists as the import list holds them: producer field, effective date.
    makeList(g, 4, {"Name", "Sigla", "Decorrenza", "x"},
             {"a\tABC\t31/01/2006", "b\tXY \t01/02/2005", "c\tABC\t15/03/2007", "d\tXY\t01/01/2001",
              "e\tABC\t31/01/2006", "f\tabc\t01/01/2000"});
    // A picture to show that it travels with its row.
    QPixmap pic(4, 4);
    pic.fill(Qt::red);
    // Each data row gets RowData "path/<name>" so the check after sorting can tell whether it
    // moved with its texts.
    for (int r = 1; r < g.Rows(); ++r)
        g.SetRowData(r, "path/" + g.TextMatrix(r, 0));
    // The selection is row 2 (b) across all four columns; with fill repeat, the back colour goes
    // to every cell of that range, and the picture is set on the same row.
    g.Select(2, 0, 2, 3);
    g.SetFillStyle(grid::flexFillRepeat);
    g.SetCellBackColor(0x00FF00);
    g.SetRowPicture(2, pic);

    g.SetColSort(1, grid::flexSortGenericAscending);
    g.SetColSort(2, grid::flexSortGenericDescending);
    // The sort keys are the selection's columns 1 to 3, each in its ColSort order; column 3 has
    // none and adds no key.
    g.Select(1, 1, g.Rows() - 1, 3);
    g.SetSort(grid::flexSortUseColSort);

    QStringList names;
    // The RowData check runs on every row, after the order has changed.
    for (int r = 1; r < g.Rows(); ++r) {
        names << g.TextMatrix(r, 0);
        EXPECT_EQ(g.RowData(r).toString(), "path/" + g.TextMatrix(r, 0));
    }
    // Equal keys keep their order (a before e); dates compare as dates; the
    // same letters in another case or with a trailing blank stay apart.
    EXPECT_EQ(names, QStringList({"c", "a", "e", "f", "d", "b"}));
    // Traced: column 1 ascending gives ABC (a, c, e), then abc (f), then XY (d), then "XY " (b);
    // abc lands after ABC and before XY, so the comparison is not by character code alone. Within
    // ABC, column 2 descending by date puts c (2007) first; a and e tie and keep their order. Row
    // b, now last, still has its colour and picture.
    const int b = g.FindRow("b");
    EXPECT_EQ(g.cellBackColor(b, 1).value_or(0), 0x00FF00u);
    EXPECT_FALSE(g.RowPicture(b).isNull());
    EXPECT_FALSE(g.cellBackColor(g.FindRow("a"), 1).has_value());
    EXPECT_EQ(g.TextMatrix(0, 0), "Name") << "the header stays";
    // The selection still spans all six data rows after sorting.
    EXPECT_EQ(g.SelectedRows(), 6);
}

TEST(GridSort, OnlyTheSelectedRowsMoveAndNumbersCompareAsNumbers)
{
    FlexGrid g;
    makeList(g, 2, {"n", "k"}, {"x\t10", "y\t9", "z\t100", "w\t", "v\t1,5"});
    g.SetColSort(1, grid::flexSortGenericAscending);
    // Rows 1 to 4 are sorted by column 1; row 5 (v, "1,5") keeps its place.
    g.Select(1, 1, 4, 1); // the last row is outside
    g.SetSort(10);
    QStringList order;
    for (int r = 1; r < g.Rows(); ++r)
        order << g.TextMatrix(r, 0);
    // The empty key comes first and 9, 10, 100 follow in numeric order, where text order would
    // give 10, 100, 9.
    EXPECT_EQ(order, QStringList({"w", "y", "x", "z", "v"}));
    // Column 1's ColSort is cleared and column 0's set to descending, so the same SetSort value
    // now orders by name and z moves to the top.
    g.SetColSort(1, grid::flexSortNone);
    g.Select(1, 0, 5, 1);
    g.SetColSort(0, grid::flexSortGenericDescending);
    g.SetSort(10);
    EXPECT_EQ(g.TextMatrix(1, 0), "z");
}

// A click on a heading orders the rows as the sort by several columns does
// (here with a second, empty one), on keys made to trip a shortcut: texts
// alike for a long stretch or in all but case, numbers written two ways,
// blanks, dates, characters past Latin-1, enough rows for the long-list path.
TEST(GridSort, AHeadingOrdersRowsAsTheSortBySeveralColumnsDoes)
{
    // 44 keys; since 7 and 44 share no factor, the index (i*7) % 44 visits every key once in each
    // 44 rows, e.g. row 1 takes "1.0" and row 2 "abc".
    const QStringList awkward = {
        "", " ", "  ", "0", "-0", "0.0", "1", "1.0", "1,5", "-2", "10", "9", "+3", "1e3", "abc", "ABC", "Abc",
        "abc ", "ab", "abcd", "a", "B", "b", QString::fromUtf8("ärger"), QString::fromUtf8("Ärger"),
        QString::fromUtf8("µ"), QString::fromUtf8("ß"), QString::fromUtf8("ÿ"), "31/01/2006", "01/02/2005",
        "2006-01-31", "Descrizione articolo numero 7", "DESCRIZIONE ARTICOLO NUMERO 7",
        "Descrizione articolo numero 70", "Descrizione articolo numero 7 ", "Descrizione Articolo numero 7",
        "Descrizione articolo numero 12345678901234567890", "Descrizione articolo numero 12345678901234567891",
        "descrizione articolo numero 12345678901234567890", "-", ".", "x y", "zz", "Z",
    };
    const QString beyondLatin1 = QString::fromUtf8("Ωmega");
    // Column 0 holds each row's original number, so comparing these lists compares the two row
    // orders.
    const auto orderOf = [](const FlexGrid& g) {
        QStringList ids;
        for (int r = 1; r < g.Rows(); ++r)
            ids << g.TextMatrix(r, 0);
        return ids;
    };
    struct Case {
        const char* what;
        bool date;
        bool wideKey; // a key text past Latin-1 among the others
        int order;
    };
    const Case cases[] = {
        {"ascending", false, false, grid::flexSortGenericAscending},
        {"descending", false, false, grid::flexSortGenericDescending},
        {"past Latin-1, ascending", false, true, grid::flexSortGenericAscending},
        {"past Latin-1, descending", false, true, grid::flexSortGenericDescending},
        {"date column, ascending", true, false, grid::flexSortGenericAscending},
        {"date column, descending", true, true, grid::flexSortGenericDescending},
    };
    for (const Case& c : cases) {
        FlexGrid byHeading, bySort;
        // Both grids get the same 700 rows, so only the way of sorting differs.
        for (FlexGrid* g : {&byHeading, &bySort}) {
            makeList(*g, 4, {"id", "key", "empty", "other"}, {});
            if (c.date)
                g->SetColDataType(1, grid::flexDTDate);
            for (int i = 0; i < 700; ++i) {
                QString key = awkward[(i * 7) % awkward.size()];
                // Every fifth row gets a "Descrizione articolo numero" key numbered i % 13, e.g.
                // row 15 takes number 2, making many keys equal or alike for a long stretch.
                if (i % 5 == 0)
                    key = QStringLiteral("Descrizione articolo numero %1").arg(i % 13);
                // In the wide cases rows 3, 100, 197 and so on up to 682 get a key past Latin-1;
                // row 100 takes it over its "Descrizione" key.
                if (c.wideKey && i % 97 == 3)
                    key = beyondLatin1;
                // Every third row is held as UTF-16 for another of its cells.
                const QString other = i % 3 == 0 ? beyondLatin1 : QString();
                // Column 2 stays empty in every row, so as the second sort key it never separates
                // rows.
                g->AddItem(QString::number(i) + u'\t' + key + QStringLiteral("\t\t") + other);
            }
        }
        // Then the other way round, and that again, as clicks on a heading
        // do: the rows are then in order, or in the reverse order.
        const int other = grid::flexSortGenericAscending + grid::flexSortGenericDescending - c.order;
        // other is the opposite direction, since the sum of the two constants less one of them
        // gives the other; it is applied twice so the second run starts from rows already in that
        // order.
        for (const int order : {c.order, other, other}) {
            byHeading.sortByColumn(1, order);
            // The second grid sorts by columns 1 and 2 over the whole data range, both in the same
            // direction.
            bySort.SetColSort(1, order);
            bySort.SetColSort(2, order);
            bySort.Select(1, 1, bySort.Rows() - 1, 2);
            bySort.SetSort(grid::flexSortUseColSort);
            // The failure message names the case and the order just applied.
            EXPECT_EQ(orderOf(byHeading), orderOf(bySort)) << c.what << ", then " << order;
        }
    }
}

TEST(GridCells, TextsReadBackExactlyWhateverIsRewrittenAroundThem)
{
    FlexGrid g;
    makeList(g, 4, {"a", "b", "c", "d"}, {"uno\tdue\ttre\tquattro", "", "x"});
    const QString wide = QString::fromUtf8("€ 12 Ω");
    // 70,000 characters, more than a 16-bit length can hold.
    const QString longText(70000, u'z');
    // Each step rewrites one cell; the row must then read as expected.
    struct Step {
        // One cell to write and the four cells of its row as they must read after the write.
        int row, col;
        QString text;
        QStringList expected; // cells of that row
    };
    const Step steps[] = {
        {1, 1, "duecento", {"uno", "duecento", "tre", "quattro"}},      // longer, in the middle
        {1, 1, "", {"uno", "", "tre", "quattro"}},                      // emptied, in the middle
        {1, 3, "", {"uno", "", "tre", ""}},                             // the last one emptied
        {1, 3, "4", {"uno", "", "tre", "4"}},                           // and set again
        {1, 0, wide, {wide, "", "tre", "4"}},                           // beyond Latin-1
        {1, 2, QString::fromUtf8("città"), {wide, "", QString::fromUtf8("città"), "4"}},
        {2, 3, "fine", {"", "", "", "fine"}},                           // a row of empty cells
        {3, 1, longText, {"x", longText, "", ""}},                      // past 65,535 characters
        {3, 1, "corto", {"x", "corto", "", ""}},
        {3, 2, wide, {"x", "corto", wide, ""}},
    };
    // The whole row is read back after each write, so a write that spills into a neighbouring cell
    // shows.
    for (const Step& st : steps) {
        g.SetTextMatrix(st.row, st.col, st.text);
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << g.TextMatrix(st.row, c);
        EXPECT_EQ(cells, st.expected) << "row " << st.row << " col " << st.col;
    }
    EXPECT_EQ(g.TextMatrix(3, 2), wide);
    // Two columns remain: row 1 keeps its wide text and an empty cell, row 2 is all empty, row 3
    // keeps x and corto; column 2's wide text is gone.
    g.SetCols(2); // the cut cells go; the rest stay
    EXPECT_EQ(dump(g), QStringList({"a|b", QString(wide + "|"), "|", "x|corto"}));
    // The column comes back empty; what it held before the cut is not restored.
    g.SetCols(3);
    EXPECT_EQ(g.TextMatrix(3, 2), "") << "a column added back starts empty";
    g.SetTextMatrix(3, 2, "nuovo");
    // FindRow's arguments are text, start row, column, case sensitivity and whole match; "NUO"
    // matches the start of "nuovo" in column 2 with case ignored.
    EXPECT_EQ(g.FindRow("NUO", -1, 2), 3);
    // Case-sensitive but not whole: "€ 12" is the start of row 1's column 0.
    EXPECT_EQ(g.FindRow(QString::fromUtf8("€ 12"), -1, 0, true, false), 1);
}

TEST(GridCells, DataTagsAndColoursStayWithTheirRowsAndOnlyThere)
{
    FlexGrid g;
    // Rows 1 to 4 hold c, a, d, b.
    makeList(g, 2, {"n", "p"}, {"c\t3", "a\t1", "d\t4", "b\t2"});
    // RowData goes on c, the tag on d, and the colour on a's column 1 through the cursor cell that
    // Select(2, 1) sets.
    g.SetRowData(1, QVariant::fromValue(QPoint(3, 30)));
    g.setRowTag(3, "tag d");
    g.Select(2, 1);
    g.SetCellBackColor(0x0000FF);
    // After sorting, a, b, c and d stand in rows 1 to 4, so c's data is looked for at row 3, d's
    // tag at 4 and a's colour at 1.
    g.sortByColumn(1, grid::flexSortGenericAscending); // a b c d
    EXPECT_EQ(g.RowData(3).value<QPoint>(), QPoint(3, 30));
    EXPECT_EQ(g.rowTag(4).toString(), "tag d");
    EXPECT_EQ(g.cellBackColor(1, 1).value_or(0), 0x0000FFu);
    for (int r : {1, 2, 4})
        EXPECT_FALSE(g.RowData(r).isValid()) << r;
    EXPECT_FALSE(g.cellBackColor(2, 1).has_value());

    // A removed row's values go with it: a row added later starts bare, and
    // values given afterwards land on their own rows.
    g.RemoveItem(3);
    // Removing row 3 (c) and then row 1 (a) leaves b at 1 and d at 2, and e is appended at 3; the
    // data and colour that c and a held leave with them.
    g.RemoveItem(1);
    g.AddItem("e\t5");
    EXPECT_FALSE(g.RowData(3).isValid());
    EXPECT_FALSE(g.cellBackColor(3, 1).has_value());
    // Values set now land only on the rows named; d's tag stays at row 2.
    g.SetRowData(3, "e");
    g.SetRowData(1, "b");
    EXPECT_EQ(g.RowData(1).toString(), "b");
    EXPECT_EQ(g.RowData(3).toString(), "e");
    EXPECT_EQ(g.rowTag(2).toString(), "tag d");
    // An invalid QVariant clears the row's data without touching the others.
    g.SetRowData(1, QVariant());
    EXPECT_FALSE(g.RowData(1).isValid());
    EXPECT_EQ(g.RowData(3).toString(), "e");
}

TEST(GridFind, FindRowMatchesPrefixesIgnoringCaseUnlessAsked)
{
    FlexGrid g;
    makeList(g, 2, {"Codice", "Descrizione"},
             {"1\tCavo rosso", "2\tcavetto", "3\tCAVO", "4\tPresa", "5\tca"});
    struct Case {
        QString text;
        int start;
        bool caseSensitive;
        bool full;
        int expected;
    };
    // Against rows 1 Cavo rosso, 2 cavetto, 3 CAVO, 4 Presa, 5 ca: start 2 returns row 2, so the
    // start row itself is searched; "pre" from 5 finds nothing since Presa lies above and the
    // search doesn't wrap. Case-sensitive "CAVO" skips Cavo rosso; whole-match "cavo" skips it as
    // longer. The header is not searched ("Descr"), and an empty text matches the first data row.
    const Case cases[] = {
        {"ca", -1, false, false, 1}, {"cav", 2, false, false, 2}, {"CAVO", -1, true, false, 3},
        {"cavo", -1, false, true, 3}, {"ca", -1, true, true, 5}, {"x", -1, false, false, -1},
        {"Descr", -1, false, false, -1}, {"", -1, false, false, 1}, {"pre", 5, false, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.FindRow(c.text, c.start, 1, c.caseSensitive, c.full), c.expected) << c.text.toStdString();
    // A column past the end finds nothing rather than throwing.
    EXPECT_EQ(g.FindRow("ca", -1, 9), -1);
}

TEST(GridAggregate, SumsTheSelectedRowsOrARange)
{
    FlexGrid g;
    makeList(g, 3, {"Name", "Dimensioni (k)", "x"},
             {"a\t12.5\t1", "b\t100\t1", "c\t\t1", "d\tn/d\t1", "e\t0,5\t1"});
    // Presses alone select here, without userClick: row 1, then 3 and 5 with ctrl.
    g.userMouseDown(1, 0, grid::vbLeftButton, 0, 0, 0);
    g.userMouseDown(3, 0, grid::vbLeftButton, grid::vbCtrlMask, 0, 0);
    g.userMouseDown(5, 0, grid::vbLeftButton, grid::vbCtrlMask, 0, 0);
    // The -1 bounds sum the selected rows in column 1: 12.5 plus 0.5 from "0,5" gives 13; the
    // empty row 3 adds nothing.
    EXPECT_DOUBLE_EQ(g.Aggregate(grid::flexSTSum, -1, 1, -1, 1), 13.0);
    // A range of rows 1-2 and columns 1-2 sums 12.5 + 1 + 100 + 1 = 114.5; "n/d" in row 4 is
    // outside both sums.
    EXPECT_DOUBLE_EQ(g.Aggregate(grid::flexSTSum, 1, 1, 2, 2), 114.5);
    // Code 3 is refused with grid::Error.
    EXPECT_THROW(g.Aggregate(3, -1, 1, -1, 1), grid::Error);
}

TEST(GridFormat, FormatsChangeOnlyWhatIsShown)
{
    struct Case {
        QString text;
        QString format;
        QString shown;
    };
    // Traced: 0.26 with one decimal place rounds to 0,3, with a comma for decimals and a period
    // every three digits; 19.9 with two places shows no trailing zero; 7 with "000" gains leading
    // zeros. Texts that don't parse, the empty text, an eight-digit run and day 32 come back
    // unchanged; dates that parse show as day, month abbreviation and year, with any time dropped.
    const Case cases[] = {
        {"1234.56", "#,###.#", "1.234,6"},   {"12", "#,###.#", "12"},
        {"0.26", "#,###.#", "0,3"},          {"1234567.5", "#,###.##", "1.234.567,5"},
        {"19.9", "#,###.##", "19,9"},        {"1234", "#,###", "1.234"},
        {"-1234.4", "#,###", "-1.234"},      {"7", "000", "007"},
        {"1234", "000", "1234"},             {"abc", "#,###", "abc"},
        {"", "#,###.##", ""},                {"2006-01-31", "Medium Date", "31-gen-2006"},
        {"31/12/2007", "Medium Date", "31-dic-2007"}, {"2006-05-02 10:30:00", "Medium Date", "02-mag-2006"},
        {"20060131", "Medium Date", "20060131"},      {"32/01/2006", "Medium Date", "32/01/2006"},
        {"12,5", "#,###.##", "12,5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid::format::apply(c.text, c.format), c.shown) << c.text.toStdString() << " " << c.format.toStdString();

    FlexGrid g;
    makeList(g, 2, {"Prezzo", "Data"}, {"1234.5\t2006-01-31"});
    // A column's format changes displayText only; TextMatrix keeps the stored text.
    g.SetColFormat(0, "#,###.##");
    g.SetColFormat(1, "Medium Date");
    EXPECT_EQ(g.displayText(1, 0), "1.234,5");
    EXPECT_EQ(g.displayText(1, 1), "31-gen-2006");
    EXPECT_EQ(g.TextMatrix(1, 0), "1234.5");
    // The header row is never formatted, whatever the column format.
    EXPECT_EQ(g.displayText(0, 0), "Prezzo") << "headers are not formatted";
}

TEST(GridCheckBox, ClickingTogglesUnlessBeforeEditCancels)
{
    FlexGrid g;
    // The check column holds "0", empty and "True" in rows 1 to 3.
    makeList(g, 3, {"Marca", "Famiglia", "Seleziona"}, {"a\tb\t0", "c\td\t", "e\tf\tTrue"});
    g.SetColDataType(2, grid::flexDTBoolean);
    std::vector<std::pair<int, int>> edits;
    // BeforeEdit is raised for each check-box press and cancels all but column 2.
    g.BeforeEdit = [&](int row, int col, bool& cancel) {
        edits.emplace_back(row, col);
        cancel = col != 2;
    };
    g.userMouseDown(1, 2, grid::vbLeftButton, 0, 0, 0);
    // A tick is written as "-1" and an untick as "0".
    EXPECT_EQ(g.TextMatrix(1, 2), "-1");
    EXPECT_TRUE(g.isChecked(1, 2));
    g.userMouseDown(1, 2, grid::vbLeftButton, 0, 0, 0);
    EXPECT_EQ(g.TextMatrix(1, 2), "0");
    // "True" counts as ticked, so the press unticks it to "0"; the empty cell of row 2 reads as
    // unticked.
    g.userMouseDown(3, 2, grid::vbLeftButton, 0, 0, 0);
    EXPECT_EQ(g.TextMatrix(3, 2), "0") << "\"True\" reads as ticked";
    EXPECT_FALSE(g.isChecked(2, 2));

    g.SetColDataType(1, grid::flexDTBoolean);
    // Column 1 is now a check column too, but the handler cancels its edit and "d" stays.
    g.userMouseDown(2, 1, grid::vbLeftButton, 0, 0, 0);
    EXPECT_EQ(g.TextMatrix(2, 1), "d") << "cancelled edit writes nothing";
    // Three presses on column 2 and one on column 1 have raised BeforeEdit.
    EXPECT_EQ(edits.size(), 4u);
    g.userMouseDown(0, 2, grid::vbLeftButton, 0, 0, 0);
    EXPECT_EQ(g.TextMatrix(0, 2), "Seleziona") << "the header is no check box";
}

TEST(GridKeys, KeyDownHandlerRunsBeforeTheCursorMovesAmongShownRows)
{
    FlexGrid g;
    makeTree(g);
    // P1 closed hides L1, F1, F2 and L2, so from row 1 the next shown row is P2 (row 6).
    g.SetIsCollapsed(1, 2);
    g.SetRow(1);
    QList<int> keys;
    // The handler gets the code by reference and runs before the cursor moves.
    g.KeyDown = [&](int& code, int) { keys << code; };
    g.userKeyDown(40, 0); // down skips the hidden rows of P1
    EXPECT_EQ(g.TextMatrix(g.Row(), 0), "P2");
    // Code 35 takes the cursor to row 9, the last row.
    g.userKeyDown(35, 0);
    EXPECT_EQ(g.Row(), 9);
    // Setting the code to 0 in the handler stops the key; this handler doesn't record, so 36 never
    // reaches keys.
    g.KeyDown = [&](int& code, int) { code = 0; }; // swallowed
    g.userKeyDown(36, 0);
    EXPECT_EQ(g.Row(), 9);
    EXPECT_EQ(keys, QList<int>({40, 35}));
}

TEST(GridSettings, EachSettingKeepsOneValueInTheOrderItWasFirstGiven)
{
    FlexGrid g;
    // Each of 50 fills gives 41, 30, 66 and then 30 again with 1 or 2 by parity; the last fill
    // (49) leaves 30 at 2.
    for (int fill = 0; fill < 50; ++fill) // a list refilled again and again
        for (const auto& [id, value] : std::vector<std::pair<int, QVariant>>{{41, 1}, {30, 1}, {66, 1}, {30, fill % 2 + 1}})
            g.SetSetting(id, value);
    // Repeats update the value but not the position: three entries in first-given order, however
    // often the list is refilled.
    ASSERT_EQ(g.settingsInOrder().size(), 3u);
    EXPECT_EQ(g.settingsInOrder()[0].first, 41);
    EXPECT_EQ(g.settingsInOrder()[1].first, 30);
    EXPECT_EQ(g.settingsInOrder()[2].first, 66);
    EXPECT_EQ(g.Setting(30).toInt(), 2); // the last value given wins
    // A setting never given reads as an invalid QVariant.
    EXPECT_FALSE(g.Setting(82).isValid());
}

TEST(GridFile, SaveGridWritesEveryRowAsShownTabSeparatedInWindows1252)
{
    // Cells as the list shows them (the price with its format); the check
    // box column, which shows no text, as its value.
    QTemporaryDir dir;
    FlexGrid g;
    // The second item has more parts than columns; the extras are dropped.
    makeList(g, 3, {"Marca", "Prezzo €", "Seleziona"}, {"Città\t1234.5\t-1", "B\tx\ty\t\t"});
    g.SetColFormat(1, "#,###.##");
    g.SetColDataType(2, grid::flexDTBoolean);
    // Hidden, the check column is still written.
    g.SetColHidden(2, true);
    g.AddItem("");
    // A tab inside a cell must not split it in the file; it comes out as a space.
    g.SetTextMatrix(3, 0, "tab\there");
    const QString path = dir.filePath("out.xls");
    // The last argument writes the header row too.
    g.SaveGrid(path, grid::flexFileTabText, true);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Cells appear as displayed (1.234,5) except the check column, which gives its stored -1;
    // lines end in CR LF; the euro sign and à each take a single byte of the code page.
    EXPECT_EQ(f.readAll(), QByteArray("Marca\tPrezzo \x80\tSeleziona\r\n"
                                      "Citt\xE0\t1.234,5\t-1\r\n"
                                      "B\tx\ty\r\n"
                                      "tab here\t\t\r\n"));
    // tabText(false) gives the same bytes without the header row.
    EXPECT_EQ(g.tabText(false), QByteArray("Citt\xE0\t1.234,5\t-1\r\nB\tx\ty\r\ntab here\t\t\r\n"));
    // Codes 1 and 4 are refused with grid::Error, the second with a directory as target.
    EXPECT_THROW(g.SaveGrid(path, 1, true), grid::Error);
    EXPECT_THROW(g.SaveGrid(dir.path(), 4, true), grid::Error);
}

class GridBinding : public ::testing::TestWithParam<Engine>
{
};

TEST_P(GridBinding, ShowsTheRecordsUnderTheFieldNames)
{
    // The Workspace is opened for the engine under test and holds the tables used below.
    Workspace ws(GetParam());
    ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (LISTINO, PRODUTTORE, N_LISTINO, DECORRENZA) VALUES (?, ?, ?, ?)",
            {"LISTINO QUIRA", "ABC", "000001", "20060131"});
    // The second record leaves N_LISTINO null.
    ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (LISTINO, PRODUTTORE, N_LISTINO, DECORRENZA) VALUES (?, ?, ?, ?)",
            {"LISTINO QUIRA", "XYZ", QVariant(), "20070101"});
    OpenConnection(DbLocation());
    ado::RecordsetPtr rs;
    NewRecordset(rs, "SELECT PRODUTTORE, N_LISTINO, DECORRENZA, false AS elimina FROM ARTICOLI_TEMP_TES "
                     "ORDER BY PRODUTTORE");
    rs->Open();

    FlexGrid g;
    // The grid first gets a layout, a format, row data and a cursor, all of which the binding must
    // replace.
    makeList(g, 2, {"old", "layout"}, {"x\ty"});
    g.SetColFormat(1, "#,###");
    g.SetRowData(1, "stale");
    g.SetRow(1);
    int selectionEvents = 0;
    g.SelectionChanged = [&] { ++selectionEvents; };
    // Binding reads the open recordset into the grid: one header row of field names and one row
    // per record.
    g.SetDataSource(rs);

    EXPECT_EQ(g.DataSource(), rs);
    ASSERT_EQ(g.Rows(), 3);
    ASSERT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.FixedRows(), 1);
    // Field names are compared in one case, so the check does not depend on how the engine writes
    // them.
    EXPECT_EQ(g.TextMatrix(0, 0).toUpper(), "PRODUTTORE");
    EXPECT_EQ(g.TextMatrix(0, 3).toLower(), "elimina");
    // The null N_LISTINO shows as empty text, and the false constant as 0.
    EXPECT_EQ(dump(g).mid(1), QStringList({"ABC|000001|20060131|0", "XYZ||20070101|0"}));
    EXPECT_EQ(g.ColFormat(1), "") << "the binding replaces the column settings";
    EXPECT_FALSE(g.RowData(1).isValid());
    EXPECT_EQ(g.SelectedRows(), 0);
    // The cleared selection is announced with exactly one SelectionChanged.
    EXPECT_EQ(selectionEvents, 1);
}

// More rows than a recordset reads at Open: the binding takes the rest
// straight from the database.
TEST_P(GridBinding, ALargeResultStreamsIntoTheRowsAndItsLastFieldsIntoRowData)
{
    Workspace ws(GetParam());
    ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (LISTINO, PRODUTTORE) VALUES (?, ?)", {"LISTINO QUIRA", "ABC"});
    // 300 records; the checks below expect them back with ID 1 to 300 in insertion order.
    const int n = 300;
    // Every third record gets a null MARCHIO, record 250 a text past Latin-1, and the price is i *
    // 0.5.
    for (int i = 1; i <= n; ++i)
        ws.Exec("INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO, DESCRIZIONE, PREZZO_PUBBLICO) VALUES (1, ?, ?, ?)",
                {i % 3 ? QVariant("ABC") : QVariant(), i == 250 ? QString::fromUtf8("Presa € città Ω") : "Art " + QString::number(i),
                 i * 0.5});
    OpenConnection(DbLocation());
    ado::RecordsetPtr rs;
    NewRecordset(rs, "SELECT MARCHIO, DESCRIZIONE, PREZZO_PUBBLICO, false AS elimina, ID, IdListino FROM ARTICOLI_TEMP "
                     "WHERE IdListino = ? ORDER BY ID");
    rs->Parameters = {1};
    rs->Open();
    ASSERT_FALSE(rs->Eof());

    FlexGrid g;
    // The 4 limits the grid to the first four fields; the callback receives the rest, ID and
    // IdListino, and its result becomes the row's RowData.
    g.SetDataSource(rs, 4, [](const ado::FieldView* f, int count) {
        EXPECT_EQ(count, 2);
        return QVariant(QPoint(int(f[0].toVariant().toLongLong()), int(f[1].toVariant().toLongLong())));
    });
    ASSERT_EQ(g.Rows(), n + 1);
    ASSERT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.TextMatrix(0, 1).toUpper(), "DESCRIZIONE");
    // Sample rows from first to last, including the one with the wide text.
    for (int i : {1, 3, 64, 65, 250, n}) {
        const QString brand = i % 3 ? "ABC" : "";
        const QString text = i == 250 ? QString::fromUtf8("Presa € città Ω") : "Art " + QString::number(i);
        EXPECT_EQ(g.TextMatrix(i, 0) + "|" + g.TextMatrix(i, 1) + "|" + g.TextMatrix(i, 3), brand + "|" + text + "|0") << i;
        // The price is compared as a number, so its text form doesn't matter.
        EXPECT_DOUBLE_EQ(g.TextMatrix(i, 2).toDouble(), i * 0.5) << i;
        EXPECT_EQ(g.RowData(i).toPoint(), QPoint(i, 1)) << i;
    }
    // The recordset gave its rows away, but still answers as a static one.
    EXPECT_EQ(rs->RecordCount(), n);
    // MoveLast still reaches record 300 after the binding has read them all.
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("DESCRIZIONE").Value().toString(), "Art 300");
}

// A result that fails part-way binds no rows: the header row alone, and the
// failure goes to the caller.
TEST_P(GridBinding, AResultThatFailsPartWayLeavesTheHeaderRowAlone)
{
    Workspace ws(GetParam());
    OpenConnection(DbLocation());
    ado::RecordsetPtr rs;
    // Row 300 of 500 asks for the absolute value of the smallest 64-bit integer.
    NewRecordset(rs, "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < 500) "
                     "SELECT g, abs(CASE WHEN g = ? THEN -9223372036854775807 - 1 ELSE g END) AS v FROM s");
    // The parameter picks the failing row: the failure comes at row 300 of 500, after many rows
    // have been produced.
    rs->Parameters = {300};
    rs->Open();

    FlexGrid g;
    makeList(g, 2, {"old", "layout"}, {"x\ty"});
    g.SetRow(1);
    // The error reaches the caller as ado::Error, and the grid keeps no partial rows: the header
    // only, the cursor at -1 and no selection.
    EXPECT_THROW(g.SetDataSource(rs), ado::Error);
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Row(), -1);
    EXPECT_EQ(g.SelectedRows(), 0);
    // The recordset is left failed, so later calls throw too.
    EXPECT_THROW(rs->RecordCount(), ado::Error) << "the recordset keeps its failure";
}

// Each GridBinding test runs once per engine from Engines(), named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, GridBinding, ::testing::ValuesIn(Engines()), EngineName);

// ---- the view: what the user's mouse does, through real widget events

void press(QWidget* target, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Press and release are sent directly and handled before sendEvent returns; the release
    // carries no buttons held.
    QMouseEvent down(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(target, &up);
}

TEST(GridView, MouseOnExpandBoxesCheckBoxesAndRows)
{
    grid::FlexGridView tree;
    tree.resize(300, 300);
    FlexGrid& t = tree.grid();
    makeTree(t);
    t.SetSetting(28, true);
    t.SetSetting(82, 4);
    // Outline(1) closes the producers, so P1 starts closed.
    t.Outline(1);
    tree.show();
    // The pending show and layout run here, so row heights and positions are settled.
    QApplication::processEvents();
    const int h = tree.rowHeight();
    // P1 is the second row shown, at depth 1: its box sits in the second indent.
    press(tree.viewport(), QPoint(tree.rowHeight() + 10, h + h / 2));
    // The press lands in P1's expand box: it opens the node and leaves the cursor unset (-1).
    EXPECT_EQ(t.IsCollapsed(1), 0);
    EXPECT_EQ(t.Row(), -1) << "the expand box does not select";
    // Shown rows are now ROOT, P1, L1, L2, P2, P3, so the third row is L1, and pressing its text
    // selects it.
    press(tree.viewport(), QPoint(200, 2 * h + h / 2));
    EXPECT_EQ(t.TextMatrix(t.Row(), 0), "L1");
    // The fourth shown row starts at 3h; since L1 is closed, that row is L2 (row 5).
    EXPECT_EQ(tree.rowAt(3 * h + 1), 5) << "L1 is closed: L2 follows it";

    grid::FlexGridView list;
    list.resize(400, 200);
    FlexGrid& g = list.grid();
    makeList(g, 2, {"Nome", "Importa"}, {"a\t0", "b\t0", "c\t0"});
    // Column 1 becomes a check column.
    g.SetColDataType(1, grid::flexDTBoolean);
    int clicks = 0;
    g.Click = [&] { ++clicks; };
    list.show();
    QApplication::processEvents();
    // The list's left edge in viewport coordinates corrects for any inset of the viewport; adding
    // column 0's width in pixels and 10 lands inside column 1.
    const int checkX = list.viewport()->mapFromGlobal(list.mapToGlobal(QPoint(0, 0))).x()
                       + ui::twips::toPixelsX(g.ColWidth(0)) + 10;
    // The press ticks row 1's box; three rows selected after the shift press at row 3 mean the
    // range runs from row 1.
    press(list.viewport(), QPoint(checkX, h + h / 2));
    EXPECT_EQ(g.TextMatrix(1, 1), "-1");
    press(list.viewport(), QPoint(10, 3 * h + h / 2), Qt::ShiftModifier);
    EXPECT_EQ(g.SelectedRows(), 3);
    // Both presses raise Click.
    EXPECT_EQ(clicks, 2);
    // Redraw 0 stops the viewport's updates, 2 lets them run again.
    g.SetRedraw(0);
    EXPECT_FALSE(list.viewport()->updatesEnabled());
    g.SetRedraw(2);
    EXPECT_TRUE(list.viewport()->updatesEnabled());
}


// The rightmost x of dark ink in one shown row of a view.
int rightmostInk(grid::FlexGridView& view, int shownRow)
{
    // The viewport is grabbed as it is now painted.
    const QImage image = view.viewport()->grab().toImage();
    const int h = view.rowHeight();
    int right = -1;
    // Two pixels are skipped at the top and bottom of the row, so lines at its edges don't count.
    for (int y = shownRow * h + 2; y < (shownRow + 1) * h - 2 && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                right = std::max(right, x);
    // -1 when the row shows no dark pixel.
    return right;
}

TEST(GridView, TreeNodesReadFromTheLeftEvenWhenTheyAreNumbersWhileListsAlignNumbersRight)
{
    grid::FlexGridView tree;
    tree.resize(400, 200);
    FlexGrid& t = tree.grid();
    t.SetCols(1);
    t.SetRows(0);
    t.SetFixedRows(0);
    // The tree's only column is 6000 twips wide, so text placement within it can be told apart.
    t.SetColWidth(0, 6000);
    t.SetSetting(82, 4);
    t.AddItem(QStringLiteral("ABC"));
    t.SetIsSubtotal(0, true);
    // A node whose text is all digits, at level 1 under ABC.
    t.AddItem(QStringLiteral("20230615"));
    t.SetIsSubtotal(1, true);
    t.SetRowOutlineLevel(1, 1);
    tree.show();
    QApplication::processEvents();
    const int nodeRight = rightmostInk(tree, 1);
    ASSERT_GT(nodeRight, 0);
    // The node's ink ends before x 200, well to the left in the wide column: tree nodes are drawn
    // from the left.
    EXPECT_LT(nodeRight, 200);

    grid::FlexGridView list;
    list.resize(400, 200);
    FlexGrid& g = list.grid();
    makeList(g, 1, {"Data"}, {"20230615"});
    // In a list the same digits are drawn against the right of a 5700-twip column, past x 300.
    g.SetColWidth(0, 5700);
    list.show();
    QApplication::processEvents();
    EXPECT_GT(rightmostInk(list, 1), 300);
}

} // namespace

TEST(GridView, AColumnLeftAtTheDefaultWidthShowsItsWholeHeading)
{
    grid::FlexGridView list;
    list.resize(800, 200);
    FlexGrid& g = list.grid();
    // The first heading is long, the second short, and the third column gets a width of its own.
    makeList(g, 3, {"Data Decorrenza e ancora altro", "Breve", "Fissa"}, {"a\tb\tc"});
    g.SetColWidth(2, 600);
    list.show();
    QApplication::processEvents();
    const int headingWidth = list.fontMetrics().horizontalAdvance(QStringLiteral("Data Decorrenza e ancora altro"));
    EXPECT_EQ(list.colAt(headingWidth), 0) << "the long heading's column reaches past its text";
    // Column 1 is left at the grid's default width, converted from twips to pixels.
    const int defaultWidth = ui::twips::toPixelsX(g.defaultColWidth());
    // The expected bounds take column 0 to be its heading's advance plus 12 pixels wide; the last
    // pixel of column 1 must still belong to column 1.
    EXPECT_EQ(list.colAt(headingWidth + 12 + defaultWidth - 1), 1) << "a short heading keeps the default width";
    // Column 2, set to 600 twips, keeps exactly that width.
    EXPECT_EQ(list.colAt(headingWidth + 12 + defaultWidth + ui::twips::toPixelsX(600) - 1), 2)
        << "a width that was set stays as set";
}

TEST(GridView, AnAutoSizedColumnDrawsEachOfItsTextsWhole)
{
    // Texts of many spaces and narrow letters, where the advances of single
    // characters, each rounded, add up to less than the whole text drawn.
    const QStringList texts = {
        QStringLiteral("MIDI HI-FI DIFF. MOD. DIN 1P+N"),
        QStringLiteral("Listino CAV 2026 I T L ").leftJustified(30),
        QStringLiteral("Listino Rossi-Bianchi 1 1 1 1 i i i"),
        QStringLiteral("INT. MAGN. 1P+N C10 4,5KA 1 MOD. f.l.i. AV"),
        QStringLiteral("Prezzo \u20AC 1.234,50 \u00E0 \u00E8 \u0141\u00F3d\u017A"),
    };
    // One column for each text, so that no wider text hides a shortfall.
    grid::FlexGridView list;
    // A wide window, so the five columns need no scrolling.
    list.resize(1280, 400);
    FlexGrid& g = list.grid();
    // One header name and one row with a text per column.
    makeList(g, int(texts.size()), {"Descrizione"}, {texts.join(u'\t')});
    // AutoSize widens columns 0 to the last to fit their texts.
    g.AutoSize(0, g.Cols() - 1);
    list.show();
    QApplication::processEvents();

    const QFontMetrics fm(list.font());
    for (int c = 0; c < g.Cols(); ++c) {
        const QString& text = texts[c];
        // The room for text is the column's pixel width less the cell margin on both sides.
        const int room = ui::twips::toPixelsX(g.ColWidth(c)) - 2 * FlexGrid::cellTextMargin;
        EXPECT_GE(room, fm.horizontalAdvance(text)) << text.toStdString();
        // Eliding to that room must return the text unchanged, meaning it would be drawn whole.
        EXPECT_EQ(fm.elidedText(text, Qt::ElideRight, room).toStdString(), text.toStdString()) << "drawn whole";
    }
}

namespace {

void pressKey(QWidget* target, int key)
{
    // Only the key press is sent; processEvents lets the scrolling it triggers finish before the
    // checks.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QApplication::processEvents();
}

TEST(GridView, AMoveByKeyBringsTheCursorsCellIntoViewAcrossAndDown)
{
    // Eight columns of 100 pixels and sixty rows in a view that shows about
    // two columns and a few rows.
    grid::FlexGridView list;
    // 250 by 150 pixels shows about two columns of 100 pixels and a few rows.
    list.resize(250, 150);
    FlexGrid& g = list.grid();
    QStringList rows;
    for (int r = 1; r <= 60; ++r)
        rows << QStringLiteral("%1\tb\tc\td\te\tf\tg\th").arg(r);
    makeList(g, 8, {"A", "B", "C", "D", "E", "F", "G", "H"}, rows);
    // 1500 twips each; the check converts the same value to pixels.
    for (int c = 0; c < 8; ++c)
        g.SetColWidth(c, 1500);
    list.show();
    g.SetRow(1);
    g.SetCol(0);
    QApplication::processEvents();

    const int columnWidth = ui::twips::toPixelsX(1500);
    const auto expectCellInView = [&](const char* step) {
        SCOPED_TRACE(step);
        // The cell's left in viewport pixels is its column start less the horizontal scroll, and
        // the whole column must lie within the viewport.
        const int left = g.Col() * columnWidth - list.horizontalScrollBar()->value();
        EXPECT_GE(left, 0) << "column " << g.Col();
        EXPECT_LE(left + columnWidth, list.viewport()->width()) << "column " << g.Col();
        // The vertical scroll counts rows, and data row 1 is shown row 0.
        const int shown = g.Row() - 1 - list.verticalScrollBar()->value();
        EXPECT_GE(shown, 0) << "row " << g.Row();
        // The +2 counts the header row drawn above and the cursor row itself; the row's bottom
        // must fit the viewport height.
        EXPECT_LT((shown + 2) * list.rowHeight(), list.viewport()->height() + 1) << "row " << g.Row();
    };
    // Seven presses take the cursor from column 0 to 7, past the visible width.
    for (int i = 0; i < 7; ++i) {
        pressKey(&list, Qt::Key_Right);
        expectCellInView("right");
    }
    ASSERT_EQ(g.Col(), 7);
    ASSERT_GT(list.horizontalScrollBar()->value(), 0);

    // Scrolled away by hand, the next key brings the cell back.
    list.horizontalScrollBar()->setValue(0);
    // Any move key, even a vertical one, brings the cursor's column back into view.
    pressKey(&list, Qt::Key_Down);
    expectCellInView("down");
    for (int key : {Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Up}) {
        pressKey(&list, key);
        expectCellInView("row keys");
    }
    // Back at column 0, the view must be scrolled fully left.
    for (int i = 0; i < 7; ++i) {
        pressKey(&list, Qt::Key_Left);
        expectCellInView("left");
    }
    EXPECT_EQ(g.Col(), 0);
    EXPECT_EQ(list.horizontalScrollBar()->value(), 0);
}

} // namespace
