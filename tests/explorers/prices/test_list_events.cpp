// The article list's own events: typing moves to the first row that starts
// with what was typed, in the current column; a right click pops up the main
// window's menu.
#include "explorers/prices/ListTypeAhead.h"
#include "explorers/prices/MainPopupMenu.h"
#include "platform/grid/FlexGrid.h"
#include "shell/Main.h"
#include "support/Workspace.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Checks ListTypeAhead, which adds each key to its text and moves the grid to the first row whose
// cell in the current column starts with that text, in any case, and the main window's popup menu.
// The fixture fills four rows whose descriptions in column 3 differ in case, starting on row 1,
// column 3. The text grows until Reset, even past a failed match; a key in column 0 is refused and
// left to the grid, which KeyPress reports by returning false.
class TypeAhead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.SetCols(4);
        for (const char* row : {"AB1\tABC\tP1\tPresa", "AB1\tABC\tP2\tcavo rosso", "AB1\tABC\tP3\tCAVO nero",
                                "AB1\tABC\tP4\tCassetta"})
            list.AddItem(QString::fromLatin1(row));
        list.SetRow(1);
        list.SetCol(3);
    }
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            typeAhead.KeyPress(list, *c);
    }
    grid::FlexGrid list;
    ListTypeAhead typeAhead;
};

TEST_F(TypeAhead, FirstRowStartingWithTheTextInAnyCase)
{
    // "c" meets "cavo rosso" (row 2) before "CAVO nero"; "cas" then skips both and lands on
    // "Cassetta", row 4.
    type("c");
    EXPECT_EQ(list.Row(), 2);
    type("as");
    EXPECT_EQ(list.Row(), 4);
    EXPECT_EQ(typeAhead.text(), "cas");
}

TEST_F(TypeAhead, NoMatchKeepsTheTextUntilAClick)
{
    type("ca");
    EXPECT_EQ(list.Row(), 2);
    type("z");
    EXPECT_EQ(list.Row(), 2);
    type("v");
    EXPECT_EQ(list.Row(), 2) << "\"cazv\" matches nothing";
    typeAhead.Reset();
    type("p");
    EXPECT_EQ(list.Row(), 1);
}

TEST_F(TypeAhead, ColumnZeroIsLeftToTheGrid)
{
    list.SetCol(0);
    EXPECT_FALSE(typeAhead.KeyPress(list, 'A'));
    EXPECT_EQ(typeAhead.text(), "");
    EXPECT_EQ(list.Row(), 1);
    list.SetCol(2);
    // In column 2 "p" then "3" makes "p3", matching row 3.
    EXPECT_TRUE(typeAhead.KeyPress(list, 'p'));
    type("3");
    EXPECT_EQ(list.Row(), 3);
}

TEST(MainPopup, RemoveDetailIsTheDefaultItem)
{
    vqtest::Workspace ws;
    Main main;
    QMenu* menu = PopUpMainMenu(QPoint(100, 100));
    ASSERT_EQ(menu, main.mnuPopUp);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_NE(menu->defaultAction(), nullptr);
    EXPECT_EQ(menu->defaultAction()->text(), "Rimuovi Dettagli");
    menu->hide();
}

} // namespace
