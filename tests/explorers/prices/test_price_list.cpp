// The price-list explorer's list and search, keys that stay on their rows,
// values that never break a statement, search patterns, long lists and fills
// interrupted by others, on SQLite and PostgreSQL.
#include "PriceExplorerFixture.h"

#include "platform/ado/Connection.h"
#include "platform/ado/SearchPattern.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "testkit/SchemaLoader.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

using namespace vqtest;

namespace {

// Fixture for the list tests. arrange() builds one fixed catalogue, key() maps an article's index
// in that catalogue to the key its row must carry, and search() drives the window's two search
// buttons. Each test runs once per engine.
class PriceList : public PriceExplorerTest
{
protected:
    // IdListino values returned by priceList() in arrange(). They stay 0 until arrange() runs, and
    // key() reads them to find the list of each article.
    qlonglong abc1 = 0, abc2 = 0, xyz = 0;
    // The order of insertion is the index key() takes: 0-2 belong to abc1, 3-4 to abc2 and 5 to
    // xyz. Each first member is the ID returned by article().
    std::vector<std::pair<qlonglong, Article>> articles; // id, article

    // ABC with two price lists (3 and 2 articles), XYZ with one; families in
    // both tables.
    void arrange()
    {
        // Only ABC gets a PRODUTTORI row, so XYZ shows in the tree with its code in place of a
        // name.
        producer("ABC", "Alfa");
        // The arguments are producer, list number, start date, description, version and variation
        // date. The header test shows "20260101" as "01/01/2026" and "7" as version "007".
        abc1 = priceList("ABC", "000012", "20260101", "Listino base", "7", "20260120");
        abc2 = priceList("ABC", "000013", "20250301", "Listino vecchio", "12", "20250302");
        xyz = priceList("XYZ", "000001", "20240101", "Listino XYZ", "1", "20240101");
        // The arguments are family table, producer, family code and description. Sorted by
        // description, the S1 "Interruttori" node sits above the S2 "Prese" node.
        family("FAM_SCONTI", "ABC", "S1", "Interruttori");
        family("FAM_SCONTI", "ABC", "S2", "Prese");
        family("FAM_STATISTICHE", "ABC", "T1", "Stat interruttori");
        family("FAM_STATISTICHE", "ABC", "T2", "Stat prese");
        // The arguments are list, product, description, discount family, statistic family and
        // wholesale price. Reordering these calls shifts the indices that key() and the tests rely
        // on.
        add(abc1, "INT001", "Interruttore bipolare 16A", "S1", "T2", 12.5);
        add(abc1, "PRS001", "Presa schuko bianca", "S2", "T1", 3.25);
        // 1234.5 is the one value that needs a thousands separator, and it sorts last only when
        // prices sort as numbers.
        add(abc1, "PRS002", "Presa 10A grigia", "S2", "T2", 1234.5);
        add(abc2, "PRS001", "Presa schuko", "S2", "T1", 3);
        add(abc2, "CAV100", "Cavo 3x1,5", "S1", "T1", 0.8);
        // The only article of another brand, at index 5.
        add(xyz, "X1", "Presa industriale", "S2", "T1", 20, "XYZ");
    }
    // Builds the Article, stores it through article() and keeps the returned ID together with it.
    // The retail price is twice the wholesale one, so 12.5 gives 25.
    void add(qlonglong list, const char* product, const char* description, const char* disc, const char* stat,
             double price, const char* brand = "ABC")
    {
        Article a;
        a.brand = QString::fromLatin1(brand);
        a.product = QString::fromLatin1(product);
        a.description = QString::fromUtf8(description);
        a.discountFamily = QString::fromLatin1(disc);
        a.statisticFamily = QString::fromLatin1(stat);
        a.wholesale = price;
        a.retail = price * 2;
        articles.emplace_back(article(list, a), a);
    }
    // Index 0-2 maps to abc1, 3-4 to abc2 and 5 to xyz. For example, key(3) is keyOf(abc2, ID of
    // PRS001 in the older list). An index above 5 is out of range.
    ArticleKey key(int i) { return keyOf(i < 5 ? (i < 3 ? abc1 : abc2) : xyz, articles[size_t(i)].first); }
    // Every data row's key names the article the row shows.
    void expectKeysMatchRows()
    {
        // Starts at 1 because row 0 is the fixed header row, which has no key.
        for (int r = 1; r < list().Rows(); ++r) {
            const auto k = keyAt(r);
            ASSERT_TRUE(k.has_value()) << r;
            // Looks the key up again in the table. Exactly one match means the key exists and is
            // unique, and its brand, product and description must equal grid columns 0, 2 and 3.
            const auto rows = ws.Rows("SELECT MARCHIO, PRODOTTO, DESCRIZIONE FROM ARTICOLI_TEMP WHERE IdListino = ? AND ID = ?",
                                      {qlonglong(k->IdListino), qlonglong(k->ID)});
            ASSERT_EQ(rows.size(), 1u) << r;
            EXPECT_EQ(rows[0][0].toString(), list().TextMatrix(r, 0)) << r;
            EXPECT_EQ(rows[0][1].toString(), list().TextMatrix(r, 2)) << r;
            EXPECT_EQ(rows[0][2].toString(), list().TextMatrix(r, 3)) << r;
        }
    }
    // Calls the click handlers directly, so the button path used in SearchPatternsOfEachKind is
    // bypassed. withinNode selects the search limited to the selected tree node.
    void search(const QString& text, bool withinNode = false)
    {
        w->TxtCerca->setText(text);
        if (withinNode)
            w->cmdFilter2_Click();
        else
            w->cmdFilter_Click();
    }
};

TEST_P(PriceList, RootShowsTheHeaderLayoutAndCountZero)
{
    // With no node selected yet, the list shows the six-column producer-header layout and only its
    // header row.
    arrange();
    open();
    grid::FlexGrid& l = list();
    EXPECT_EQ(l.Cols(), 6);
    EXPECT_EQ(l.Rows(), 1);
    EXPECT_EQ(l.FixedRows(), 1);
    QStringList headings;
    for (int c = 0; c < 6; ++c)
        headings << l.TextMatrix(0, c);
    EXPECT_EQ(headings, QStringList({"Sigla", "Descrizione listino", "Numero listino", "Data Decorrenza", "Data Variazione",
                                     "Versione"}));
    // The counter text keeps its trailing space, and the directory label starts with a space.
    EXPECT_EQ(w->lblSelection->text(), "0 Oggetti ");
    EXPECT_EQ(w->lblDir->text(), " PRODUTTORE");
    EXPECT_FALSE(w->isBusy());
}

TEST_P(PriceList, CountsAgreeWithTheirNounAfterTheFillAndOnceARowIsSelected)
{
    producer("ABC", "Alfa");
    // Each case pairs an article count with the plural or singular noun expected after the fill
    // ("Oggetto") and after a row is clicked ("Articolo").
    const struct {
        const char* number;
        int articles;
        const char* listed;
        const char* selected;
    } cases[] = {{"000001", 1, "1 Oggetto ", "1 Articolo "}, {"000002", 2, "2 Oggetti ", "2 Articoli "}};
    for (const auto& c : cases) {
        // Only producer and number are given, so the list takes the fixture's default date, shown
        // as 01/01/2026 in the node text below.
        const qlonglong id = priceList("ABC", QString::fromLatin1(c.number));
        for (int i = 0; i < c.articles; ++i) {
            Article a;
            a.product = QStringLiteral("P%1").arg(i);
            a.description = QStringLiteral("Articolo %1").arg(i);
            article(id, a);
        }
    }
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.articles);
        select(QStringLiteral("Listino nr %1 del 01/01/2026").arg(QString::fromLatin1(c.number)));
        // One row per article plus the header row.
        ASSERT_EQ(list().Rows(), c.articles + 1);
        EXPECT_EQ(w->lblSelection->text(), QString::fromLatin1(c.listed));
        // Clicking the first data row switches the counter from the "Oggetti" noun to the
        // "Articoli" noun.
        list().userMouseDown(1, 2, grid::vbLeftButton, 0, 10, 10);
        EXPECT_EQ(w->lblSelection->text(), QString::fromLatin1(c.selected));
    }
}

TEST_P(PriceList, ProducerListsItsPriceListHeaders)
{
    arrange();
    open();
    // Set to 1 beforehand so that the check below shows that selecting a producer resets it to 0.
    ListMode = 1;
    select(QStringLiteral("Alfa - ABC"));
    grid::FlexGrid& l = list();
    ASSERT_EQ(l.Rows(), 3);
    EXPECT_EQ(column(0), QStringList({"ABC", "ABC"}));
    EXPECT_EQ(column(1), QStringList({"Listino base", "Listino vecchio"}));
    EXPECT_EQ(column(2), QStringList({"000012", "000013"}));
    EXPECT_EQ(column(3), QStringList({"01/01/2026", "01/03/2025"}));
    EXPECT_EQ(column(4), QStringList({"20/01/2026", "02/03/2025"}));
    EXPECT_EQ(column(5), QStringList({"7", "12"}));
    // The cell holds "7", while the version is displayed padded to three digits.
    EXPECT_EQ(l.displayText(1, 5), "007");
    EXPECT_EQ(l.ColAlignment(3), grid::flexAlignCenterCenter);
    // The description column of the header layout has a fixed width.
    EXPECT_EQ(l.ColWidth(1), 2000);
    // A header list keys nothing and counts nothing.
    EXPECT_EQ(w->lblSelection->text(), "");
    EXPECT_FALSE(keyAt(1).has_value());
    EXPECT_EQ(ListMode, 0);
    EXPECT_FALSE(w->isBusy());
    EXPECT_EQ(w->lblDir->text(), " Alfa - ABC");
}

TEST_P(PriceList, PriceListOfThreeWithEachKeyOnItsOwnRow)
{
    arrange();
    open();
    // Selecting a price list switches to the nine-column article layout.
    select(QStringLiteral("Listino nr 000012 del 01/01/2026"));
    grid::FlexGrid& l = list();
    ASSERT_EQ(l.Cols(), 9);
    ASSERT_EQ(l.Rows(), 4);
    QStringList headings;
    for (int c = 0; c < 9; ++c)
        headings << l.TextMatrix(0, c);
    EXPECT_EQ(headings, QStringList({"Sigla", "Marca", "Codice", "Descrizione", "Prezzo Dettaglio", "Prezzo Grossista",
                                     "UM", "Pezzi per confezione", "Seleziona"}));
    EXPECT_EQ(column(2), QStringList({"INT001", "PRS001", "PRS002"}));
    EXPECT_EQ(column(1), QStringList({"ABC", "ABC", "ABC"}));
    // The boolean selection column starts unchecked. TheWindowKeepsTheViewModeItWasOpenedWith
    // writes "-1" there to mark a row.
    EXPECT_EQ(column(8), QStringList({"0", "0", "0"}));
    EXPECT_EQ(l.ColDataType(8), grid::flexDTBoolean);
    // The displayed text uses '.' for thousands and ',' for decimals, while TextMatrix keeps
    // "1234.5", as the sort test shows.
    EXPECT_EQ(l.displayText(3, 5), "1.234,5");
    EXPECT_EQ(l.ColWidth(3), 3200);
    EXPECT_FALSE(keyAt(0).has_value());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(keyAt(i + 1), key(i)) << i;
    EXPECT_EQ(w->lblSelection->text(), "3 Oggetti ");
    EXPECT_EQ(ListMode, 1);
    EXPECT_FALSE(w->isBusy());
}

TEST_P(PriceList, FamilyNodeListsOnlyItsArticles)
{
    arrange();
    open();
    // The first list's second family by description is "Prese".
    const int listRow = treeRow(QStringLiteral("Listino nr 000012 del 01/01/2026"));
    // Families follow their list, sorted by description: Interruttori at +1 and Prese at +2. Only
    // PRS001 and PRS002 of this list are in S2.
    ASSERT_EQ(tree().TextMatrix(listRow + 2, 0), "Prese");
    select(listRow + 2);
    EXPECT_EQ(column(2), QStringList({"PRS001", "PRS002"}));
    EXPECT_EQ(keyAt(1), key(1));
    EXPECT_EQ(keyAt(2), key(2));
    EXPECT_EQ(w->lblSelection->text(), "2 Oggetti ");

    // The statistical view: the families come from FAM_STATISTICHE.
    open(1);
    // After reopening in view 1 the families come from FAM_STATISTICHE. "Stat prese" is T2, and
    // its articles in this list are INT001 and PRS002.
    const int statRow = treeRow(QStringLiteral("Listino nr 000012 del 01/01/2026"));
    ASSERT_EQ(tree().TextMatrix(statRow + 2, 0), "Stat prese");
    select(statRow + 2);
    EXPECT_EQ(column(2), QStringList({"INT001", "PRS002"}));
}

TEST_P(PriceList, EmptyPriceListShowsTheEmptyArticleLayoutSilently)
{
    arrange();
    const qlonglong empty = priceList("ABC", "000099", "20270101");
    (void)empty;
    open();
    select(QStringLiteral("Listino nr 000099 del 01/01/2027"));
    EXPECT_EQ(list().Cols(), 9);
    EXPECT_EQ(list().Rows(), 1);
    // An empty list raises no message, unlike an empty search, which shows "Non ci sono valori".
    EXPECT_TRUE(ws.ui().messages.empty());
    EXPECT_EQ(w->lblSelection->text(), "");
    EXPECT_FALSE(w->isBusy());
}

TEST_P(PriceList, AListAnotherDeskReplacedSaysSoAndTheTreeIsBuiltAgain)
{
    arrange();
    open();
    // Another desk replaces the first list: the same list under a new IdListino.
    ws.Exec("DELETE FROM ARTICOLI_TEMP WHERE IdListino = ?", {abc1});
    ws.Exec("DELETE FROM ARTICOLI_TEMP_TES WHERE IdListino = ?", {abc1});
    const qlonglong copy = priceList("ABC", "000012", "20260101", "Listino base", "8", "20260120");
    add(copy, "INT009", "Interruttore nuovo", "S1", "T2", 13);
    select(QStringLiteral("Listino nr 000012 del 01/01/2026"));
    // The stale node produces exactly one message before the tree is rebuilt.
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].prompt,
              QString::fromUtf8("Questo listino non è più nel database: un'altra postazione lo ha sostituito o "
                                "eliminato. L'albero viene ricostruito."));
    // The rebuilt tree starts at its root; the list's node now leads to the copy.
    EXPECT_EQ(tree().RowSel(), 0);
    EXPECT_FALSE(w->isBusy());
    // The rebuilt node already points to the copy, so this select adds no message.
    select(QStringLiteral("Listino nr 000012 del 01/01/2026"));
    EXPECT_EQ(column(2), QStringList({"INT009"}));
    EXPECT_EQ(ws.ui().messages.size(), 1u);
}

TEST_P(PriceList, SearchesOverAllAndWithinANode)
{
    arrange();
    open();
    // Over all articles, whatever node is selected.
    search(GetParam() == Engine::Sqlite ? "presa*" : "presa%");
    EXPECT_EQ(column(2), QStringList({"PRS001", "PRS002", "PRS001", "X1"}));
    expectKeysMatchRows();
    // Row 4 is X1, the article at index 5.
    EXPECT_EQ(keyAt(4), key(5));
    EXPECT_EQ(w->lblSelection->text(), "4 Oggetti ");
    EXPECT_EQ(ListMode, 1);

    // Within a price list.
    select(QStringLiteral("Listino nr 000013 del 01/03/2025"));
    // A bare wildcard within a list node returns every article of that list, and nothing from the
    // others.
    search(GetParam() == Engine::Sqlite ? "*" : "%", true);
    EXPECT_EQ(column(2), QStringList({"PRS001", "CAV100"}));
    expectKeysMatchRows();

    // Within a family, discount view.
    const int listRow = treeRow(QStringLiteral("Listino nr 000012 del 01/01/2026"));
    // Only INT001 is in S1 in this list. CAV100 is also in S1, but it belongs to the older list.
    select(listRow + 1); // Interruttori
    search(GetParam() == Engine::Sqlite ? "*" : "%", true);
    EXPECT_EQ(column(2), QStringList({"INT001"}));
}

TEST_P(PriceList, TheWindowKeepsTheViewModeItWasOpenedWith)
{
    arrange();
    open(0);
    const QString caption = w->windowTitle();
    // "Applica" in "Opzioni" sets the statistical view while the window is open.
    FamilyViewMode = 1;

    // The discount family "Interruttori" still lists and searches its article.
    const int listRow = treeRow(QStringLiteral("Listino nr 000012 del 01/01/2026"));
    ASSERT_EQ(tree().TextMatrix(listRow + 1, 0), "Interruttori");
    select(listRow + 1);
    EXPECT_EQ(column(2), QStringList({"INT001"}));
    search(GetParam() == Engine::Sqlite ? "*" : "%", true);
    EXPECT_EQ(column(2), QStringList({"INT001"}));
    EXPECT_TRUE(ws.ui().messages.empty());

    // A deletion rebuilds the tree with the discount families again.
    select(QStringLiteral("Listino nr 000013 del 01/03/2025"));
    ASSERT_EQ(column(2), QStringList({"PRS001", "CAV100"}));
    // "-1" checks row 2 (CAV100) for deletion, and the queued vbYes answers the confirmation.
    list().SetTextMatrix(2, 8, QStringLiteral("-1"));
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete_Click();
    ASSERT_EQ(ws.Rows("SELECT PRODOTTO FROM ARTICOLI_TEMP WHERE PRODOTTO = 'CAV100'").size(), 0u);
    // The dots give the node level: four dots mark a family. The tree is rebuilt from FAM_SCONTI,
    // not from the new global.
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("....Interruttori")));
    EXPECT_FALSE(treeTexts().contains(QStringLiteral("....Stat interruttori")));
    EXPECT_EQ(w->windowTitle(), caption);
    EXPECT_EQ(caption, "Listino Prodotti - Visualizzazione per famiglie di sconto");
}

TEST_P(PriceList, SearchesWithinTheStatisticalView)
{
    arrange();
    open(1);
    const int listRow = treeRow(QStringLiteral("Listino nr 000012 del 01/01/2026"));
    // In view 1 the first family of the list is T1, and PRS001 is the only article of that list in
    // T1.
    ASSERT_EQ(tree().TextMatrix(listRow + 1, 0), "Stat interruttori");
    select(listRow + 1);
    EXPECT_EQ(column(2), QStringList({"PRS001"}));
    search(GetParam() == Engine::Sqlite ? "*s*" : "%s%", true);
    EXPECT_EQ(column(2), QStringList({"PRS001"}));
    // Over all lists "s" matches four articles. INT001 and CAV100 contain no s in either code or
    // description.
    search(GetParam() == Engine::Sqlite ? "*s*" : "%s%");
    EXPECT_EQ(column(2), QStringList({"PRS001", "PRS002", "PRS001", "X1"}));
}

TEST_P(PriceList, NoValuesForAnEmptySearchAndForASearchWithinNoNode)
{
    arrange();
    open();
    // With no wildcard the text must equal a whole cell, so nothing matches. A critical box then
    // appears, titled with the window caption.
    search("nothing like this");
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].prompt, "Non ci sono valori");
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
    EXPECT_EQ(ws.ui().messages[0].title, "Listino Prodotti - Visualizzazione per famiglie di sconto");
    EXPECT_EQ(list().Cols(), 9);
    EXPECT_EQ(list().Rows(), 1);
    EXPECT_FALSE(w->isBusy());
    EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);

    // Within the root, and within a producer: nothing to search in.
    search("*", true);
    select(QStringLiteral("Alfa - ABC"));
    search("*", true);
    ASSERT_EQ(ws.ui().messages.size(), 3u);
    EXPECT_EQ(ws.ui().messages[2].prompt, "Non ci sono valori");
    EXPECT_EQ(list().Cols(), 9);
    EXPECT_EQ(list().Rows(), 1);
    EXPECT_FALSE(w->isBusy());
}

TEST_P(PriceList, SearchPatternsOfEachKind)
{
    // On PostgreSQL the letter case of accented letters is ignored whatever
    // the database's character type: here the one that folds A-Z only.
    if (GetParam() == Engine::Postgres) {
        // Closes every pooled connection first, so that later queries open new connections to the
        // recreated database.
        ado::closeAllPooledConnections();
        // chopped(4) drops the last four characters of the file name to get the database name.
        // template0 is needed to pick a collation and ctype other than the defaults.
        ASSERT_EQ(testkit::CreatePostgresDatabase(ws.dbFileName().chopped(4),
                                                  "TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'"),
                  "");
        // Confirms that the database really has ctype C, where only A-Z fold.
        ASSERT_EQ(ws.Scalar("SELECT datctype FROM pg_database WHERE datname = current_database()").toString(), "C");
    }
    producer("ABC", "Alfa");
    const qlonglong id = priceList("ABC");
    // Each description carries a character that is a wildcard in one dialect and plain in the
    // other, or else a backslash, an apostrophe, accented capitals or brackets.
    const char* descriptions[] = {"Sconto 50% netto", "Sconto 50 netto", "CAVO_1", "CAVOX1", "presa Bianca", "PRESA NERA",
                                  "Vite 3*4", "Vite 3x4", "Domanda?", "Dado", "back\\slash", "L'ora", "perchè no",
                                  "CITTÀ [NUOVA]"};
    int n = 0;
    for (const char* d : descriptions) {
        Article a;
        // Zero-padded to two digits, so the 14 articles get codes C00 to C13.
        a.product = QStringLiteral("C%1").arg(n++, 2, 10, QLatin1Char('0'));
        a.description = QString::fromUtf8(d);
        article(id, a);
    }
    open();
    // Clears the messages so only this search counts. An empty result means either no match or a
    // message.
    const auto found = [&](const QString& typed) {
        ws.ui().messages.clear();
        search(typed);
        return ws.ui().messages.empty() ? column(3) : QStringList();
    };
    if (GetParam() == Engine::Sqlite) {
        // Access kind: * and ? are wildcards; % and _ are plain characters.
        EXPECT_EQ(found("*50%*"), QStringList({"Sconto 50% netto"}));
        EXPECT_EQ(found("CAVO_1"), QStringList({"CAVO_1"}));
        EXPECT_EQ(found("CAVO?1"), QStringList({"CAVO_1", "CAVOX1"}));
        // A lone "%" is taken literally and as the whole cell, so nothing matches.
        EXPECT_EQ(found("%"), QStringList());
        EXPECT_EQ(found("Vite 3?4"), QStringList({"Vite 3*4", "Vite 3x4"}));
        EXPECT_EQ(found("Domanda?"), QStringList({"Domanda?"}));
        EXPECT_EQ(found("back\\slash"), QStringList({"back\\slash"}));
    } else {
        // SQL kind: % and _ are the wildcards; * and ? are plain characters.
        EXPECT_EQ(found("%50\\%%"), QStringList({"Sconto 50% netto"}));
        EXPECT_EQ(found("CAVO_1"), QStringList({"CAVO_1", "CAVOX1"}));
        EXPECT_EQ(found("CAVO\\_1"), QStringList({"CAVO_1"}));
        EXPECT_EQ(found("Vite 3*4"), QStringList({"Vite 3*4"}));
        EXPECT_EQ(found("*"), QStringList());
        EXPECT_EQ(found("Domanda?"), QStringList({"Domanda?"}));
        // The C++ literal holds two backslashes, which the pattern reads as one literal backslash.
        EXPECT_EQ(found("back\\\\slash"), QStringList({"back\\slash"}));
        EXPECT_EQ(found("back\\"), QStringList()); // a lone backslash at the end is no error
    }
    const QString any = GetParam() == Engine::Sqlite ? "*" : "%";
    // Letter case is ignored on both kinds; no wildcard means the whole cell.
    EXPECT_EQ(found(any + "presa" + any), QStringList({"presa Bianca", "PRESA NERA"}));
    EXPECT_EQ(found("PRESA BIANCA"), QStringList({"presa Bianca"}));
    // Without a wildcard the text must equal the whole description, and no description is just
    // "presa".
    EXPECT_EQ(found("presa"), QStringList());
    EXPECT_EQ(found("l'ora"), QStringList({"L'ora"}));
    // The case of an accented letter is ignored even under ctype C.
    EXPECT_EQ(found(QString::fromUtf8("PERCHÈ NO")), QStringList({QString::fromUtf8("perchè no")}));
    EXPECT_EQ(found(any + QString::fromUtf8("città") + any), QStringList({QString::fromUtf8("CITTÀ [NUOVA]")}));
    // The brackets are plain characters on both engines.
    EXPECT_EQ(found(QString::fromUtf8("città [nuova]")), QStringList({QString::fromUtf8("CITTÀ [NUOVA]")}));
    // The quote and the SQL text are searched as data: the result lists no article.
    EXPECT_EQ(found("' OR 1=1 --"), QStringList());
    // Texts no database takes as a pattern are refused in words, never cut
    // short into another search nor shown with the statement.
    const struct {
        // The text exactly as typed in the search box.
        QString typed;
        // The expected prompt, word for word.
        const char* message;
    } refused[] = {
        {any + QChar(u'\0') + any, "Il testo da cercare contiene un carattere nullo, che non si può cercare: "
                                    "toglierlo e ripetere la ricerca."},
        {QString(10000, QChar(0xE0)), "Il testo da cercare è troppo lungo (10000 caratteri): se ne possono cercare "
                                      "al massimo 1000."},
    };
    // The second case is 10000 copies of one character, ten times the 1000 allowed.
    for (const auto& r : refused) {
        ws.ui().messages.clear();
        w->TxtCerca->setText(r.typed);
        w->cmdFilter->click(); // as the user does: the window's guard shows the message
        ASSERT_EQ(ws.ui().messages.size(), 1u);
        EXPECT_EQ(ws.ui().messages[0].prompt, QString::fromUtf8(r.message));
        // A refused text leaves only the header row and clears the busy state and the mouse
        // pointer.
        EXPECT_EQ(list().Rows(), 1);
        EXPECT_FALSE(w->isBusy());
        EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);
    }
    // Exactly 1000 characters is the limit: the search runs and simply finds nothing.
    EXPECT_EQ(found(QString(1000, QChar(0xE0))), QStringList()) << "the longest text taken is searched";
    // The product code is searched too.
    EXPECT_EQ(found("c0" + QString(GetParam() == Engine::Sqlite ? "?" : "_")).size(), 10);
    EXPECT_EQ(found("c1" + QString(GetParam() == Engine::Sqlite ? "?" : "_")).size(), 4);
}

TEST_P(PriceList, SortedListKeepsEveryKeyOnItsRow)
{
    arrange();
    open();
    search(GetParam() == Engine::Sqlite ? "*" : "%");
    // Six articles plus the header row.
    ASSERT_EQ(list().Rows(), 7);
    // A row selected before the sort stays selected with its article.
    list().userMouseDown(2, 3, grid::vbLeftButton, 0, 10, 10);
    const auto selectedKey = keyAt(list().Row());
    // Column 3 is clicked twice (ascending, then descending), then the price, the code and the
    // brand. After each sort every key must still match its row, and the selection must follow its
    // article.
    for (int col : {3, 3, 5, 2, 0}) {
        w->fgList_HeaderClick(col);
        expectKeysMatchRows();
        EXPECT_EQ(keyAt(list().Row()), selectedKey);
    }
    // The last click in the loop was column 0, so clicking column 3 again starts ascending. A
    // second click on the same column sorts descending.
    w->fgList_HeaderClick(3);
    EXPECT_EQ(w->sortColumn(), 3);
    EXPECT_FALSE(w->sortDescending());
    EXPECT_EQ(column(3), QStringList({"Cavo 3x1,5", "Interruttore bipolare 16A", "Presa 10A grigia", "Presa industriale",
                                      "Presa schuko", "Presa schuko bianca"}));
    w->fgList_HeaderClick(3);
    EXPECT_TRUE(w->sortDescending());
    EXPECT_EQ(column(3).first(), "Presa schuko bianca");
    // Prices sort as numbers.
    w->fgList_HeaderClick(5);
    // As text the order would end with "3.25". As numbers it runs from 0.8 up to 1234.5.
    EXPECT_EQ(column(5).first(), "0.8");
    EXPECT_EQ(column(5).last(), "1234.5");
    expectKeysMatchRows();
    // Sorting both ID lists and comparing them shows that the sorts neither lost nor duplicated a
    // key.
    std::vector<std::int64_t> ids;
    for (int r = 1; r < list().Rows(); ++r)
        ids.push_back(keyAt(r)->ID);
    std::sort(ids.begin(), ids.end());
    std::vector<std::int64_t> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back(key(i).ID);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
}

TEST_P(PriceList, FortyThousandArticlesShownKeyedAndCounted)
{
    producer("BIG", "Grande");
    const qlonglong id = priceList("BIG");
    manyArticles(id, 40000);
    open();
    select(QStringLiteral("Listino nr 000001 del 01/01/2026"));
    // 40000 articles plus the header row.
    ASSERT_EQ(list().Rows(), 40001);
    EXPECT_EQ(w->lblSelection->text(), "40000 Oggetti ");
    // The articles come in the order they were loaded: each row's key names
    // the article after the one above.
    const qlonglong first = ws.Scalar("SELECT MIN(ID) FROM ARTICOLI_TEMP").toLongLong();
    int keyed = 0;
    for (int r = 1; r < list().Rows(); ++r) {
        const auto k = keyAt(r);
        // Matches are counted instead of asserted row by row, so a mismatch shows up as one failed
        // count.
        keyed += k && k->IdListino == id && k->ID == first + r - 1 && k->nullColumns == 0
                         && list().TextMatrix(r, 3) == QStringLiteral("Articolo %1").arg(r)
                     ? 1
                     : 0;
    }
    EXPECT_EQ(keyed, 40000);
    // The family of them all, and a search over them.
    const int fam = treeRow(QStringLiteral("Listino nr 000001 del 01/01/2026")) + 1;
    // The list row is the last tree row, since no family row follows it.
    EXPECT_EQ(tree().Rows(), fam); // no family row: F1 is in no family table
    // "Articolo 3" plus exactly four characters matches Articolo 30000 to 39999, which gives
    // 10000. "Articolo 3000" has only three and does not match.
    search(GetParam() == Engine::Sqlite ? "Articolo 3????" : "Articolo 3____");
    EXPECT_EQ(list().Rows() - 1, 10000);
    EXPECT_EQ(w->lblSelection->text(), "10000 Oggetti ");
    // Selecting them all counts them whole.
    list().Select(1, 0, list().Rows() - 1, 0);
    EXPECT_TRUE(w->lblSelection->text().startsWith(QStringLiteral("10000 Files Selected ("))) << w->lblSelection->text().toStdString();
}

TEST_P(PriceList, ATreeClickDuringAFillWinsAndNothingIsLeftHalfDone)
{
    arrange();
    open();
    const int first = treeRow(QStringLiteral("Listino nr 000012 del 01/01/2026"));
    const int second = treeRow(QStringLiteral("Listino nr 000013 del 01/03/2025"));
    // While the first list's fill yields, the user selects the second list.
    bool once = true;
    ws.ui().onDoEvents = [&] {
        if (!once)
            return;
        once = false;
        select(second);
    };
    select(first);
    // The hook is removed so that later fills do not trigger it.
    ws.ui().onDoEvents = nullptr;
    // Only the second list's rows remain; none of the interrupted fill of the first list are left.
    EXPECT_EQ(column(2), QStringList({"PRS001", "CAV100"}));
    expectKeysMatchRows();
    EXPECT_EQ(keyAt(1), key(3));
    EXPECT_EQ(keyAt(2), key(4));
    EXPECT_EQ(w->lblSelection->text(), "2 Oggetti ");
    EXPECT_EQ(w->lblDir->text(), " Listino nr 000013 del 01/03/2025");
    EXPECT_FALSE(w->isBusy());

    // A search handled while a node fills: the search wins.
    once = true;
    ws.ui().onDoEvents = [&] {
        if (!once)
            return;
        once = false;
        // The search runs over all lists, so both schuko articles appear, one from each ABC list.
        search(GetParam() == Engine::Sqlite ? "*schuko*" : "%schuko%");
    };
    select(first);
    ws.ui().onDoEvents = nullptr;
    EXPECT_EQ(column(3), QStringList({"Presa schuko bianca", "Presa schuko"}));
    expectKeysMatchRows();
    EXPECT_FALSE(w->isBusy());

    // A tree click while a search yields, before its query or after it:
    // the node wins.
    for (int at : {1, 2}) {
    // Each round starts from the second list, so the first list showing at the end proves the
    // click won.
    select(second);
    int yields = 0;
    ws.ui().onDoEvents = [&] {
        if (++yields == at)
            select(first);
    };
    search(GetParam() == Engine::Sqlite ? "*" : "%");
    ws.ui().onDoEvents = nullptr;
    EXPECT_EQ(column(2), QStringList({"INT001", "PRS001", "PRS002"}));
    expectKeysMatchRows();
    EXPECT_EQ(w->lblSelection->text(), "3 Oggetti ");
    EXPECT_FALSE(w->isBusy());
    }
}

TEST_P(PriceList, ClosingTheWindowDuringAFillDoesNotCrash)
{
    arrange();
    // Registers the factory that windows::Load uses to create the window.
    windows::Register(QStringLiteral("FrmPrezziExplo"), [] { return new FrmPrezziExplo; });
    // The QPointer becomes null once the window object is deleted.
    QPointer<FrmPrezziExplo> window = qobject_cast<FrmPrezziExplo*>(windows::Load(QStringLiteral("FrmPrezziExplo")));
    ASSERT_TRUE(window);
    grid::FlexGrid& t = window->tree();
    int row = -1;
    for (int r = 0; r < t.Rows(); ++r)
        if (t.TextMatrix(r, 0) == QStringLiteral("Listino nr 000012 del 01/01/2026"))
            row = r;
    ASSERT_GT(row, 0);
    // Every yield unloads the window, so the first one closes it in the middle of the fill.
    ws.ui().onDoEvents = [&] { windows::Unload(QStringLiteral("FrmPrezziExplo")); };
    t.userMouseDown(row, 0, grid::vbLeftButton, 0, 10, 10);
    ws.ui().onDoEvents = nullptr;
    // The window went at the first yield; its fill stopped there, and the
    // window is deleted once the fill has returned.
    EXPECT_EQ(windows::Find(QStringLiteral("FrmPrezziExplo")), nullptr);
    // The window is deleted only when the deferred-delete events are processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // The same for a search, closed at the search's own yield.
    window = qobject_cast<FrmPrezziExplo*>(windows::Load(QStringLiteral("FrmPrezziExplo")));
    ASSERT_TRUE(window);
    window->TxtCerca->setText(QStringLiteral("*"));
    int yields = 0;
    ws.ui().onDoEvents = [&] {
        // The window is unloaded at the search's second yield.
        if (++yields == 2)
            windows::Unload(QStringLiteral("FrmPrezziExplo"));
    };
    window->cmdFilter_Click();
    ws.ui().onDoEvents = nullptr;
    // At least two yields show that the unload really happened inside the search.
    EXPECT_GE(yields, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// Runs every PriceList test once for each engine that Engines() lists.
INSTANTIATE_TEST_SUITE_P(Engines, PriceList, ::testing::ValuesIn(Engines()), EngineName);

TEST(SearchPattern, EachKindTranslatesItsOwnWildcards)
{
    using ado::search::Dialect;
    using ado::search::matches;
    // Joins the generated SQL and the bound value, so one string checks both.
    const auto access = [](const QString& typed) {
        const auto c = matches(Dialect::Access, "C", typed);
        return c.sql + " | " + c.value;
    };
    const auto sql = [](const QString& typed) {
        const auto c = matches(Dialect::SqlAsciiCase, "C", typed);
        return c.sql + " | " + c.value;
    };
    // The Sql kind matches with ILIKE.
    EXPECT_EQ(matches(Dialect::Sql, "C", "%a_").sql, "C ILIKE ?");
    // In the Access kind '*' becomes '%' and '?' becomes '_', with backslash as the escape.
    EXPECT_EQ(access("*a?B*"), "C LIKE ? ESCAPE '\\' | %a_B%");
    // Literal '%', '_' and '\' are escaped, while '[', ']' and '#' pass through unchanged.
    EXPECT_EQ(access("50%_[x]#\\y"), "C LIKE ? ESCAPE '\\' | 50\\%\\_[x]#\\\\y");
    // A non-ASCII letter switches the pattern to GLOB, where each letter becomes a bracket of its
    // case forms, '[' becomes "[[]" and '*' and '?' stay as they are.
    EXPECT_EQ(access(QString::fromUtf8("*perchè [1]?")), QString::fromUtf8("C GLOB ? | *[pP][eE][rR][cC][hH][èÈ] [[]1]?"));
    // A letter with three case forms gets all three, and '%' and '_' stay plain under GLOB.
    EXPECT_EQ(access(QString::fromUtf8("ǅ%_")), QString::fromUtf8("C GLOB ? | [ǆǄǅ]%_"));
    // Both sides are lowered under the ICU collation, so case folding does not depend on the
    // database's ctype.
    const QString lowered = "lower(C COLLATE \"und-x-icu\") LIKE lower(CAST(? AS TEXT) COLLATE \"und-x-icu\")";
    // The value is passed unchanged.
    EXPECT_EQ(sql("*a?b%_"), lowered + " | *a?b%_");
    // A lone trailing backslash is doubled: "a\" becomes "a\\".
    EXPECT_EQ(sql("a\\"), lowered + " | a\\\\");
    // An already escaped backslash is left as it is.
    EXPECT_EQ(sql("a\\\\"), lowered + " | a\\\\");
    EXPECT_EQ(sql("a\\%"), lowered + " | a\\%");
}

} // namespace
