// The price-list explorer's load and tree, on SQLite and PostgreSQL.
#include "PriceExplorerFixture.h"

#include "shell/Globals.h"

using namespace vqtest;

namespace {

using PriceTree = PriceExplorerTest;

// With no price lists the tree holds only its root. The message title has no view suffix, and the
// flag is set.
TEST_P(PriceTree, EmptyTableSaysNoValuesAndSetsTheFlag)
{
    producer("ABC", "Alfa");
    open();
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].prompt, "Non ci sono valori");
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
    EXPECT_EQ(ws.ui().messages[0].title, "Listino Prodotti");
    EXPECT_TRUE(NoDataFlag);
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE"}));
    // The load still captions the window.
    EXPECT_EQ(w->windowTitle(), "Listino Prodotti - Visualizzazione per famiglie di sconto");
}

TEST_P(PriceTree, ProducersPriceListsAndFamilies)
{
    // The trailing spaces in the name do not reach the tree text.
    producer("ABC", "Alfa Elettrica   ");
    const qlonglong l1 = priceList("ABC", "000012", "20260101");
    const qlonglong l2 = priceList("ABC", "000013", "20250715");
    const qlonglong l3 = priceList("XYZ", "123", "20060301");
    family("FAM_SCONTI", "ABC", "S2", "Prese");
    family("FAM_SCONTI", "ABC", "S1", "Interruttori");
    family("FAM_SCONTI", "XYZ", "S9", "Cavi");
    family("FAM_STATISTICHE", "ABC", "T1", "Statistica uno");
    // S1 appears twice for l1 but gives one node. "NOPE" has no family row and gives none. S2 is
    // inserted first but sorts after S1 by description.
    for (const auto& [id, fam] : {std::pair{l1, "S2"}, {l1, "S1"}, {l1, "S1"}, {l2, "S2"}, {l3, "S9"}, {l3, "NOPE"}}) {
        Article a;
        // The current row count makes each product code unique: P0, P1, and so on.
        a.product = QStringLiteral("P%1").arg(ws.Count("ARTICOLI_TEMP"));
        a.discountFamily = QString::fromLatin1(fam);
        a.statisticFamily = QStringLiteral("T1");
        article(id, a);
    }
    open();
    EXPECT_TRUE(ws.ui().messages.empty());
    EXPECT_FALSE(NoDataFlag);
    // Level 4 matches the four-dot prefix of family rows.
    EXPECT_EQ(ArticleLevel, 4);
    EXPECT_EQ(ListMode, 0);
    // Price lists in load order, each directly followed by its families by
    // description; a producer without a PRODUTTORI row shows its code twice.
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".Alfa Elettrica - ABC", "..Listino nr 000012 del 01/01/2026",
                                        "....Interruttori", "....Prese", "..Listino nr 000013 del 15/07/2025",
                                        "....Prese", ".XYZ - XYZ", "..Listino nr 123 del 01/03/2006", "....Cavi"}));
    grid::FlexGrid& t = tree();
    EXPECT_EQ(t.RowData(1).toString(), "Alfa Elettrica - ABC");
    // A list node keeps "id|producer|date", a family node "id|code" and a producer node its shown
    // text.
    EXPECT_EQ(t.RowData(2).toString(), QStringLiteral("%1|ABC|20260101").arg(l1));
    EXPECT_EQ(t.RowData(3).toString(), QStringLiteral("%1|S1").arg(l1));
    EXPECT_EQ(t.RowData(4).toString(), QStringLiteral("%1|S2").arg(l1));
    EXPECT_EQ(t.RowData(8).toString(), QStringLiteral("%1|XYZ|20060301").arg(l3));
    EXPECT_FALSE(t.RowData(0).isValid() && !t.RowData(0).toString().isEmpty());
    for (int r = 0; r < t.Rows(); ++r)
        EXPECT_TRUE(t.IsSubtotal(r)) << r;
    EXPECT_FALSE(t.RowPicture(0).isNull());
    // The root shows the folder picture, and row 5, a price list, shows the file picture.
    EXPECT_EQ(t.RowPicture(0).cacheKey(), w->imgFolder.cacheKey());
    EXPECT_EQ(t.RowPicture(5).cacheKey(), w->imgFile.cacheKey());
    EXPECT_EQ(t.Row(), 0);
    // Row 7 reads ".XYZ - XYZ", and its code is XYZ.
    EXPECT_EQ(w->producerCodeOf(7), "XYZ");

    // Everything under the root collapsed: only the root and the producers show.
    for (int r = 1; r < t.Rows(); ++r)
        EXPECT_EQ(t.IsCollapsed(r), grid::flexOutlineCollapsed) << r;
    QStringList shown;
    for (const auto& s : t.shownRows())
        shown << t.TextMatrix(s.row, 0);
    EXPECT_EQ(shown, QStringList({"PRODUTTORE", "Alfa Elettrica - ABC", "XYZ - XYZ"}));
}

TEST_P(PriceTree, StatisticalViewModeCaptionsAndFamilies)
{
    // With no PRODUTTORI row the producer shows as "ABC - ABC".
    const qlonglong l1 = priceList("ABC");
    family("FAM_SCONTI", "ABC", "S1", "Sconto uno");
    family("FAM_STATISTICHE", "ABC", "T2", "Beta statistica");
    family("FAM_STATISTICHE", "ABC", "T1", "Alfa statistica");
    for (const char* stat : {"T2", "T1"}) {
        Article a;
        a.product = QString::fromLatin1(stat);
        a.discountFamily = QStringLiteral("S1");
        a.statisticFamily = QString::fromLatin1(stat);
        article(l1, a);
    }
    open(1);
    EXPECT_EQ(w->windowTitle(), "Listino Prodotti - Visualizzazione per famiglie statistiche");
    // T2 is inserted first, but "Alfa statistica" sorts ahead by description.
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".ABC - ABC", "..Listino nr 000001 del 01/01/2026",
                                        "....Alfa statistica", "....Beta statistica"}));
    // In view 1 the family key holds the statistic code.
    EXPECT_EQ(tree().RowData(3).toString(), QStringLiteral("%1|T1").arg(l1));

    open(0);
    EXPECT_EQ(w->windowTitle(), "Listino Prodotti - Visualizzazione per famiglie di sconto");
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".ABC - ABC", "..Listino nr 000001 del 01/01/2026", "....Sconto uno"}));
}

TEST_P(PriceTree, ProducerNameWithDashStillShowsItsPriceLists)
{
    producer("RBI", "Rossi - Bianchi S.p.A.");
    const qlonglong id = priceList("RBI", "000004", "20260201");
    Article a;
    a.product = QStringLiteral("A1");
    article(id, a);
    open();
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".Rossi - Bianchi S.p.A. - RBI", "..Listino nr 000004 del 01/02/2026"}));
    // The dash inside the name does not confuse the code lookup.
    EXPECT_EQ(w->producerCodeOf(1), "RBI");
    select(1);
    EXPECT_EQ(column(0), QStringList({"RBI"}));
    EXPECT_EQ(column(2), QStringList({"000004"}));
}

TEST_P(PriceTree, ApostrophesInCodesAndNames)
{
    // Apostrophes in codes and names pass through every query without a message.
    producer("O'K", "L'Elettrica d'Italia");
    const qlonglong id = priceList("O'K", "0'1", "20260101");
    family("FAM_SCONTI", "O'K", "F'1", "Famiglia dell'anno");
    Article a;
    a.brand = QStringLiteral("O'K");
    a.product = QStringLiteral("P'1");
    a.description = QStringLiteral("Presa dell'anno");
    a.discountFamily = QStringLiteral("F'1");
    const qlonglong articleId = article(id, a);
    open();
    EXPECT_TRUE(ws.ui().messages.empty());
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".L'Elettrica d'Italia - O'K", "..Listino nr 0'1 del 01/01/2026",
                                        "....Famiglia dell'anno"}));
    select(1);
    EXPECT_EQ(column(2), QStringList({"0'1"}));
    // Row 3 is the family node, which lists the single article.
    select(3);
    EXPECT_EQ(column(3), QStringList({"Presa dell'anno"}));
    EXPECT_EQ(keyAt(1), keyOf(id, articleId));
}

TEST_P(PriceTree, FamilyWithNullDescriptionShowsAnEmptyNodeAndStays)
{
    const qlonglong id = priceList("ABC");
    family("FAM_SCONTI", "ABC", "S0", QVariant());
    family("FAM_SCONTI", "ABC", "S1", "Uno");
    Article a;
    a.product = QStringLiteral("A");
    a.discountFamily = QStringLiteral("S0");
    article(id, a);
    a.product = QStringLiteral("B");
    a.discountFamily = QStringLiteral("S1");
    article(id, a);
    open();
    EXPECT_TRUE(ws.ui().messages.empty());
    QStringList texts = treeTexts();
    texts.sort();
    // The family with a null description gives a node of dots only, sorted here ahead of the
    // others.
    EXPECT_EQ(texts, QStringList({"....", "....Uno", "..Listino nr 000001 del 01/01/2026", ".ABC - ABC", "PRODUTTORE"}));
    const int rows = tree().Rows();
    // Opening the price list and its producer removes no row: the empty
    // family is a node with its key, not a placeholder.
    tree().userToggleNode(1);
    tree().userToggleNode(2);
    EXPECT_EQ(tree().Rows(), rows);
    // The empty-text node carries the S0 key, so selecting it lists article A.
    for (int r = 3; r < rows; ++r)
        if (tree().TextMatrix(r, 0).isEmpty()) {
            select(r);
            EXPECT_EQ(column(2), QStringList({"A"}));
        }
}

TEST_P(PriceTree, ArrowsAndDoubleClickOpenAndCloseNodes)
{
    const qlonglong id = priceList("ABC");
    family("FAM_SCONTI", "ABC", "S1", "Uno");
    Article a;
    a.product = QStringLiteral("A");
    a.discountFamily = QStringLiteral("S1");
    article(id, a);
    open();
    select(1);
    // As the checks below show, key code 39 expands the selected node, 37 collapses it, and a
    // double click expands it again.
    int key = 39;
    w->fgTree_KeyDown(key, 0);
    EXPECT_EQ(tree().IsCollapsed(1), grid::flexOutlineExpanded);
    key = 37;
    w->fgTree_KeyDown(key, 0);
    EXPECT_EQ(tree().IsCollapsed(1), grid::flexOutlineCollapsed);
    w->fgTree_DblClick();
    EXPECT_EQ(tree().IsCollapsed(1), grid::flexOutlineExpanded);
    // The rows are root, producer, list and family.
    EXPECT_EQ(tree().Rows(), 4);
}

TEST_P(PriceTree, ExpandRowInsertsAProducersListsUnderIt)
{
    const qlonglong id = priceList("ABC");
    family("FAM_SCONTI", "ABC", "S1", "Uno");
    Article a;
    a.product = QStringLiteral("A");
    a.discountFamily = QStringLiteral("S1");
    article(id, a);
    priceList("XYZ");
    open();
    // The rows are root, ABC, its list, Uno, XYZ and XYZ's list.
    ASSERT_EQ(tree().Rows(), 6);
    // A second expansion of the producer adds its list again, with its family,
    // directly under it; the producer below keeps its code.
    w->ExpandRow(1);
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".ABC - ABC", "..Listino nr 000001 del 01/01/2026", "....Uno",
                                        "..Listino nr 000001 del 01/01/2026", "....Uno", ".XYZ - XYZ",
                                        "..Listino nr 000001 del 01/01/2026"}));
    EXPECT_EQ(w->producerCodeOf(6), "XYZ");
    EXPECT_EQ(tree().Row(), 1);
}

// Runs every PriceTree test once for each engine that Engines() lists.
INSTANTIATE_TEST_SUITE_P(Engines, PriceTree, ::testing::ValuesIn(Engines()), EngineName);

} // namespace
