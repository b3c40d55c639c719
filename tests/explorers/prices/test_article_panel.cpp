// The detail panel and the tick buttons over a real article list, on both
// engines, with the dialogs answered by the test services.
#include "explorers/prices/ArticleDetailPanel.h"
#include "explorers/prices/ArticleListCommands.h"
#include "platform/ado/Error.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Twips.h"
#include "PriceData.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vqtest;

namespace {

const QString kQuestion = QString::fromUtf8("ATTENZIONE: Si è veramente sicuri di volere eliminare i dati selezionati ?");

class Panel : public ::testing::TestWithParam<Engine>
{
protected:
    // Declared before data, so the Workspace is built from the engine parameter before PriceData
    // is given it; members initialise in declaration order.
    Workspace ws{GetParam()};
    PriceData data{ws};
    grid::FlexGrid list;

    // An article list as the window shows it: nine columns, each row's key on
    // the row itself.
    void showArticles(std::int32_t idListino)
    {
        // Only the heading row is kept, so a second fill starts clean and every added row lands
        // from row 1 on.
        list.SetRows(1);
        // Nine columns make an article list; tests shrink the grid to six to stand for a
        // producer's header list, which has no tick column.
        list.SetCols(9);
        for (const auto& r : ws.Rows("SELECT ID, MARCHIO, PRODOTTO, DESCRIZIONE FROM ARTICOLI_TEMP WHERE IdListino = ? "
                                     "ORDER BY ID",
                                     {idListino})) {
            // Columns: 0 brand, 1 the fixed "ABC", 2 product, 3 description, 4 to 7 empty, and 8
            // the tick cell starting at "0", unticked.
            list.AddItem(r[1].toString() + "\tABC\t" + r[2].toString() + '\t' + r[3].toString() + "\t\t\t\t\t0");
            // Rows() - 1 is the row just added; the key travels with its row, so a sort keeps each
            // row matched to its own article.
            list.SetRowData(list.Rows() - 1, QVariant::fromValue(data.KeyOf(r[0].toInt())));
        }
    }
    TickedDeletionResult deleteTicked(int& rebuilt)
    {
        // The lambda stands for the rebuild of tree and list; rebuilt counts its calls, so a test
        // can see one rebuild after a deletion and none after a refusal, an empty tick set or an
        // exception.
        return RunTickedDeletion(ArticleListCommands::TickedDeletionOf(list, [&rebuilt] { ++rebuilt; }));
    }
    int articleCount() { return ws.Count("ARTICOLI_TEMP"); }
};

TEST_P(Panel, ShowsTheSelectedRowsArticleAndNothingForTheHeading)
{
    QWidget window;
    auto* strip = new ui::TabStrip(&window);
    strip->AddTab("Informazioni principali");
    strip->AddTab("Altre Informazioni");
    auto* page0 = new QWidget(&window);
    auto* page1 = new QWidget(&window);
    // Both labels are placed on page0; the panel fills them and its pages from the current row's
    // article.
    ArticleDetailPanel panel(strip, page0, page1, new QLabel(page0), new QLabel(page0));

    const auto first = data.AddHeader("ABC");
    const auto second = data.AddHeader("XYZ");
    // The same product code "SAME" in two price lists: only the row's key tells the articles
    // apart, and only the second list is shown.
    data.AddArticle(first, {"AB1", "SAME", "", "Del primo", "", "", 1, 1});
    data.AddArticle(second, {"XY1", "SAME", "", "Del secondo", "", "", 7.25, 1});
    showArticles(second);
    list.SetRow(1);
    panel.ShowArticle(list, "Listino Prodotti");
    EXPECT_EQ(panel.pages().LblDescArt->text(), "Del secondo");
    // The brand is shown after five leading spaces.
    EXPECT_EQ(panel.pages().Label2->text(), "     XY1");
    EXPECT_TRUE(ws.ui().messages.empty());

    // The heading row carries no key: nothing found, the panel unchanged.
    list.SetRow(0);
    panel.ShowArticle(list, "Listino Prodotti");
    // The heading row yields exactly one critical message, titled with the caption passed to
    // ShowArticle.
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].prompt, "Non ci sono valori");
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
    EXPECT_EQ(ws.ui().messages[0].title, "Listino Prodotti");
    EXPECT_EQ(panel.pages().LblDescArt->text(), "Del secondo");

    // The tabs put their page over the strip's client area.
    ui::twips::Move(strip, 300, 4000, 9000, 3495);
    window.show();
    // Select counts tabs from 1 here: tab 2 shows page1, tab 1 shows page0.
    strip->Select(2);
    panel.ShowSelectedTabPage();
    EXPECT_TRUE(page1->isVisible());
    EXPECT_FALSE(page0->isVisible());
    EXPECT_EQ(ui::twips::Left(page1), strip->ClientLeft());
    EXPECT_EQ(ui::twips::Top(page1), strip->ClientTop());
    EXPECT_EQ(ui::twips::Width(page1), strip->ClientWidth());
    EXPECT_EQ(ui::twips::Height(page1), strip->ClientHeight());
    strip->Select(1);
    panel.ShowSelectedTabPage();
    EXPECT_TRUE(page0->isVisible());
    EXPECT_FALSE(page1->isVisible());
    EXPECT_EQ(ui::twips::Width(page0), strip->ClientWidth());
}

TEST_P(Panel, SelectAllThenDeselectAll)
{
    const auto list1 = data.AddHeader("ABC");
    for (int i = 0; i < 3; ++i)
        data.AddArticle(list1, {"AB1", QString("P%1").arg(i), "", "D", "", "", 1, 1});
    showArticles(list1);
    // A cursor on row 2 beforehand, to check the tick commands leave it where it was.
    list.SetRow(2);
    ArticleListCommands::SetAllTicks(list, true);
    // A ticked cell reads "-1" and an unticked one "0".
    for (int r = 1; r < list.Rows(); ++r)
        EXPECT_EQ(list.TextMatrix(r, 8), "-1");
    ArticleListCommands::SetAllTicks(list, false);
    for (int r = 1; r < list.Rows(); ++r)
        EXPECT_EQ(list.TextMatrix(r, 8), "0");
    EXPECT_EQ(list.Row(), 2) << "the cursor stays";

    // With six columns there is no column 8, so SetAllTicks writes nothing and column 5 stays
    // empty.
    list.SetCols(6);
    ArticleListCommands::SetAllTicks(list, true);
    EXPECT_EQ(list.TextMatrix(1, 5), "") << "a header list has no ticks";
}

TEST_P(Panel, DeleteAsksFirstAndDoesNothingOnNoNorWithNothingTicked)
{
    const auto l = data.AddHeader("ABC");
    data.AddArticle(l, {"AB1", "P", "", "D", "", "", 1, 1});
    showArticles(l);
    int rebuilt = 0;

    // Nothing ticked: said, and nothing asked, deleted or rebuilt.
    EXPECT_EQ(deleteTicked(rebuilt), TickedDeletionResult::NothingTicked);
    EXPECT_EQ(ws.ui().prompts(), QStringList{NothingTickedMessage()});
    // A six-column list also reports NothingTicked, and in both calls no busy pointer was set.
    list.SetCols(6);
    EXPECT_EQ(deleteTicked(rebuilt), TickedDeletionResult::NothingTicked) << "a header list has no ticks";
    EXPECT_TRUE(ws.ui().screenPointers.empty());

    list.SetCols(9);
    ArticleListCommands::SetAllTicks(list, true);
    // Clearing the record makes prompts() hold only this run's; the one queued No answers the
    // confirmation.
    ws.ui().messages.clear();
    ws.ui().answers = {ui::vbNo};
    EXPECT_EQ(deleteTicked(rebuilt), TickedDeletionResult::NotDeleted);
    EXPECT_EQ(ws.ui().prompts(), QStringList{kQuestion});
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbYesNo);
    EXPECT_TRUE(ws.ui().screenPointers.empty());
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(articleCount(), 1);
}

TEST_P(Panel, DeleteTwoOfFiveAfterASort)
{
    const auto l = data.AddHeader("ABC");
    for (const char* p : {"E", "B", "D", "A", "C"})
        data.AddArticle(l, {"AB1", p, "", QString("Art %1").arg(p), "", "", 1, 1});
    showArticles(l);
    // Sorted by product code, then the rows of A and D ticked.
    list.SetColSort(2, grid::flexSortGenericAscending);
    list.Select(1, 2, list.Rows() - 1, 2);
    list.SetSort(grid::flexSortUseColSort);
    ASSERT_EQ(list.TextMatrix(1, 2), "A");
    list.SetTextMatrix(1, 8, "-1");
    list.SetTextMatrix(4, 8, "-1");

    int rebuilt = 0;
    ws.ui().answers = {ui::vbYes};
    EXPECT_EQ(deleteTicked(rebuilt), TickedDeletionResult::Deleted);
    // Exactly one rebuild after a successful deletion, and the success is said with an OK-only
    // box.
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(ws.ui().prompts(), (QStringList{kQuestion, "Operazione avvenuta con successo"}));
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbOKOnly);
    const auto left = ws.Rows("SELECT PRODOTTO FROM ARTICOLI_TEMP ORDER BY PRODOTTO");
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0][0].toString(), "B");
    EXPECT_EQ(left[1][0].toString(), "C");
    EXPECT_EQ(left[2][0].toString(), "E");
}

TEST_P(Panel, AFailedDeletionRebuildsNothing)
{
    const auto l = data.AddHeader("ABC");
    data.AddArticle(l, {"AB1", "P", "", "D", "", "", 1, 1});
    showArticles(l);
    ArticleListCommands::SetAllTicks(list, true);
    // With the header table gone a statement of the deletion fails: the ado::Error leaves
    // RunTickedDeletion, the rebuild never runs and the one article is still there.
    ws.Exec("DROP TABLE ARTICOLI_TEMP_TES");
    int rebuilt = 0;
    ws.ui().answers = {ui::vbYes};
    EXPECT_THROW(deleteTicked(rebuilt), ado::Error);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(articleCount(), 1);
}

// One run per engine returned by vqtest::Engines(), each named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, Panel, ::testing::ValuesIn(vqtest::Engines()), vqtest::EngineName);

} // namespace
