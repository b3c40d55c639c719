// What the price-list explorer does with its article list through the real
// window: the detail of the selected row, the deletion of ticked articles with
// the rebuild of tree and list, the type-ahead and the borrowed popup menu.
#include "PriceExplorerFixture.h"

#include "explorers/prices/ArticleDetailPanel.h"
#include "platform/ado/Error.h"
#include "explorers/prices/PriceExplorerRegistration.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Twips.h"
#include "shell/Main.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "support/PgProxy.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace vqtest;
namespace tw = ui::twips;

namespace {

// Runs the price-list explorer window w, from the PriceExplorerTest fixture, against a real
// database on each engine through its buttons, tree and article list, and checks what the user is
// told and what the database then holds. Each test queues Yes or No in ws.ui().answers before
// clicking cmdDelete and reads the recorded messages in order. A deletion confirms, removes the
// ticked articles and any price-list header they leave empty, says success, then rebuilds tree and
// list. Failures before the commit must leave data, tree and ticks as they were; failures after it
// are said apart from the success and mended by the next click on the tree, and PgProxy cuts the
// PostgreSQL session to reach them.
const QString kQuestion = QString::fromUtf8("ATTENZIONE: Si è veramente sicuri di volere eliminare i dati selezionati ?");
const QString kDone = QStringLiteral("Operazione avvenuta con successo");
// Tree captions of the two price lists as the window shows them; select() finds nodes by this
// text.
const QString kFirstList = QStringLiteral("Listino nr 000001 del 01/01/2026");
const QString kSecondList = QStringLiteral("Listino nr 000002 del 01/01/2026");

class PriceActions : public PriceExplorerTest
{
protected:
    // Id of the first price list, whose K1 to K3 survive most deletions.
    qlonglong kept = 0;
    // Id of the second price list; deleting both G1 and G2 empties it, so its header goes too.
    qlonglong emptied = 0;

    // Producer ABC "Alfa" with two price lists of cables in family "Uno":
    // K1 to K3 in the first, G1 and G2 in the second.
    void arrange()
    {
        producer("ABC", "Alfa");
        family("FAM_SCONTI", "ABC", "S1", "Uno");
        kept = priceList("ABC", "000001");
        emptied = priceList("ABC", "000002");
        // Each entry is "product|description", split at the bar below; every article gets discount
        // family S1 so the family node "Uno" holds them.
        const std::pair<qlonglong, const char*> articles[] = {
            {kept, "K1|Cavo uno"}, {kept, "K2|Cavo due"}, {kept, "K3|Cavo tre"},
            {emptied, "G1|Cavo quattro"}, {emptied, "G2|Cavo cinque"}};
        for (const auto& [list, productAndDescription] : articles) {
            const QStringList parts = QString::fromLatin1(productAndDescription).split(u'|');
            Article a;
            a.product = parts[0];
            a.description = parts[1];
            a.discountFamily = QStringLiteral("S1");
            article(list, a);
        }
        // The window opens only after the data is written, so its first tree read sees all of it.
        open();
    }

    void clickRow(int row, int col = 2)
    {
        // Mouse down then click, as a user does; the default column 2 holds the product code.
        list().userMouseDown(row, col, grid::vbLeftButton, 0, 10, 10);
        list().userClick();
    }
    void tickProducts(const QStringList& products)
    {
        // userToggleCheck flips a cell, so a product already ticked would be unticked; callers
        // tick each product once.
        for (int r = 1; r < list().Rows(); ++r)
            if (products.contains(list().TextMatrix(r, 2)))
                list().userToggleCheck(r, 8);
    }
    QStringList allProducts()
    {
        QStringList out;
        for (const auto& r : ws.Rows("SELECT PRODOTTO FROM ARTICOLI_TEMP ORDER BY PRODOTTO"))
            out << r[0].toString();
        return out;
    }
    std::vector<int> collapsedStates()
    {
        std::vector<int> out;
        // One entry per tree row, row 0 being the root.
        for (int r = 0; r < tree().Rows(); ++r)
            out.push_back(tree().IsCollapsed(r));
        return out;
    }
    // isHidden reads the widget's own hidden state, so the check holds whether or not the window
    // has been shown.
    bool shown(const QWidget* c) { return !c->isHidden(); }

    // The database refuses every deletion of a price-list header.
    void refuseHeaderDeletion()
    {
        // SQLite aborts from a trigger body; PostgreSQL needs a trigger function first, created in
        // the following branch.
        if (ws.engine() == Engine::Sqlite) {
            ws.Exec("CREATE TRIGGER refuse BEFORE DELETE ON ARTICOLI_TEMP_TES "
                    "BEGIN SELECT RAISE(ABORT, 'eliminazione rifiutata'); END");
        } else {
            ws.Exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                    "RAISE EXCEPTION 'eliminazione rifiutata'; END $$ LANGUAGE plpgsql");
            ws.Exec("CREATE TRIGGER refuse BEFORE DELETE ON ARTICOLI_TEMP_TES FOR EACH ROW EXECUTE FUNCTION refuse()");
        }
    }
};

// ---------------------------------------------------------------- detail panel

void writePicture(const QString& path, QSize size)
{
    // Creates the brand folder the picture goes into.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // A fatal assertion in a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(image.save(path, "JPG"));
}

TEST_P(PriceActions, TheDetailShowsTheSelectedRowsOwnArticleOnTwoPages)
{
    // One product code in two producers' price lists, each with its picture.
    producer("ABC", "Alfa");
    producer("XYZ", "Zeta");
    const qlonglong abc = priceList("ABC", "000001");
    const qlonglong xyz = priceList("XYZ", "000002");
    Article a;
    a.brand = "AB1";
    a.product = "SAME";
    a.description = "Presa di Alfa";
    a.wholesale = 1;
    article(abc, a);
    a.brand = "XY1";
    a.description = "Presa di Zeta";
    a.wholesale = 7.25;
    article(xyz, a);
    // Different sizes tell which picture was loaded for which article of the same product code.
    writePicture(ws.imageFolder() + "AB1/SAME.jpg", {30, 20});
    writePicture(ws.imageFolder() + "XY1/SAME.jpg", {40, 10});
    ws.WriteIni({{"PATHIMG", ws.imageFolder()}});
    open();
    ArticleDetailPages& pages = w->detailPanel().pages();

    select(kSecondList);
    clickRow(1);
    EXPECT_EQ(pages.Label2->text(), "     XY1");
    EXPECT_EQ(w->LblDescArt->text(), "Presa di Zeta");
    // PriceText is the same formatting the panel uses, so the comparison does not depend on
    // locale.
    EXPECT_EQ(pages.LabelPrGro->text(), ArticleDetailPages::PriceText(7.25));
    EXPECT_EQ(w->PictureMy->pixmap().size(), QSize(40, 10));
    // The picture keeps to the right edge of the page as fitted to the strip.
    EXPECT_EQ(tw::Left(w->PictureMy), tw::Width(w->PDettagli[0]) - 2535);
    EXPECT_EQ(tw::Width(w->LblDescArt), tw::Left(w->PictureMy) - 2640);
    EXPECT_TRUE(shown(w->TabStrip1));
    EXPECT_TRUE(shown(w->PDettagli[0]));
    EXPECT_FALSE(shown(w->PDettagli[1]));

    select(kFirstList);
    clickRow(1);
    EXPECT_EQ(pages.Label2->text(), "     AB1");
    EXPECT_EQ(w->LblDescArt->text(), "Presa di Alfa");
    EXPECT_EQ(w->PictureMy->pixmap().size(), QSize(30, 20));
    EXPECT_TRUE(ws.ui().messages.empty());

    // The heading row current: nothing to show, said under the caption, and
    // the panel keeps the last article.
    list().Select(0, 2);
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].prompt, "Non ci sono valori");
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
    EXPECT_EQ(ws.ui().messages[0].title, w->windowTitle());
    EXPECT_EQ(w->LblDescArt->text(), "Presa di Alfa");

    // The tabs: each shows its own page over the strip's client area.
    w->TabStrip1->Select(2);
    EXPECT_TRUE(shown(w->PDettagli[1]));
    EXPECT_FALSE(shown(w->PDettagli[0]));
    EXPECT_EQ(tw::Top(w->PDettagli[1]), w->TabStrip1->ClientTop());
    EXPECT_EQ(tw::Width(w->PDettagli[1]), w->TabStrip1->ClientWidth());
    EXPECT_EQ(pages.Label15->parentWidget(), w->PDettagli[1]);
    w->TabStrip1->Select(1);
    EXPECT_TRUE(shown(w->PDettagli[0]));
    EXPECT_FALSE(shown(w->PDettagli[1]));
    EXPECT_EQ(tw::Left(w->PDettagli[0]), w->TabStrip1->ClientLeft());
    EXPECT_EQ(tw::Height(w->PDettagli[0]), w->TabStrip1->ClientHeight());
}

// A search or another node fills the list anew with no row selected: the
// panel shows nothing of the article it showed before, until a row is chosen.
TEST_P(PriceActions, AListFilledAnewShowsNoArticleUntilARowIsSelected)
{
    arrange();
    ArticleDetailPages& pages = w->detailPanel().pages();
    // What "nothing shown" means: emptied texts, hidden strip and first page, and no selected row
    // in the list.
    const auto nothingShown = [&] {
        EXPECT_EQ(pages.LabelA->text(), "");
        EXPECT_EQ(w->LblDescArt->text(), "");
        EXPECT_EQ(pages.Label15->text(), "");
        EXPECT_FALSE(shown(w->TabStrip1));
        EXPECT_FALSE(shown(w->PDettagli[0]));
        EXPECT_EQ(list().SelectedRows(), 0);
    };
    select(kFirstList);
    clickRow(1);
    ASSERT_EQ(pages.LabelA->text(), "K1");
    ASSERT_TRUE(shown(w->TabStrip1));

    // The search pattern is written in each engine's own wildcard.
    w->TxtCerca->setText(ws.engine() == Engine::Sqlite ? "*quattro*" : "%quattro%");
    w->cmdFilter->click();
    ASSERT_EQ(column(2), QStringList({"G1"}));
    {
        SCOPED_TRACE("after the search");
        nothingShown();
    }
    clickRow(1);
    EXPECT_EQ(pages.LabelA->text(), "G1");
    EXPECT_EQ(w->LblDescArt->text(), "Cavo quattro");

    // A click on the discount family node also refills the list, with the same effect as the
    // search.
    select(QStringLiteral("Uno"));
    SCOPED_TRACE("after another node");
    nothingShown();
    EXPECT_TRUE(ws.ui().messages.empty());
}

// ---------------------------------------------------------------- deletion

TEST_P(PriceActions, NoOrAProducerNodeDeletesNothing)
{
    arrange();
    select(kSecondList);
    // Both rows of the second list ticked; after No the ticks stay, nothing is deleted and no busy
    // pointer was set.
    w->cmdSelectAll->click();
    ws.ui().answers = {ui::vbNo};
    w->cmdDelete->click();
    EXPECT_EQ(ws.ui().prompts(), QStringList{kQuestion});
    EXPECT_TRUE(ws.ui().screenPointers.empty());
    EXPECT_EQ(column(8), QStringList({"-1", "-1"}));

    // A producer's header list has no ticks: nothing is asked or changed.
    select("Alfa - ABC");
    ASSERT_EQ(list().Cols(), 6);
    const QStringList treeBefore = treeTexts();
    w->cmdDelete->click();
    EXPECT_EQ(ws.ui().prompts(), QStringList({kQuestion, NothingTickedMessage()}));
    EXPECT_TRUE(ws.ui().screenPointers.empty());
    EXPECT_EQ(treeTexts(), treeBefore);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 5);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 2);
}

TEST_P(PriceActions, TwoOfFiveFromASearchEmptyAPriceListAndItsNodeGoes)
{
    arrange();
    // Some nodes open and an article's panel shown before the deletion.
    tree().SetIsCollapsed(treeRow("Alfa - ABC"), grid::flexOutlineExpanded);
    tree().SetIsCollapsed(treeRow(kFirstList), grid::flexOutlineExpanded);
    select(kFirstList);
    // The search spans both price lists: "Cavo" begins all five descriptions, so 6 rows with the
    // heading.
    w->TxtCerca->setText(ws.engine() == Engine::Sqlite ? "Cavo*" : "Cavo%");
    w->cmdFilter->click();
    ASSERT_EQ(list().Rows(), 6);
    clickRow(1);
    ASSERT_TRUE(shown(w->TabStrip1));
    // G1 and G2 are every article of the second price list, so its header must go as well.
    tickProducts({"G1", "G2"});

    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    EXPECT_EQ(ws.ui().prompts(), QStringList({kQuestion, kDone}));
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbOKOnly);
    EXPECT_EQ(allProducts(), QStringList({"K1", "K2", "K3"}));
    EXPECT_EQ(ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP_TES WHERE IdListino = ?", {emptied}).toInt(), 0);
    EXPECT_EQ(ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP_TES WHERE IdListino = ?", {kept}).toInt(), 1);

    // Tree and list rebuilt: the root current, every node under it closed,
    // the emptied price list gone, the old article's panel with it.
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".Alfa - ABC", "..Listino nr 000001 del 01/01/2026", "....Uno"}));
    // After the rebuild the root is open and each node below it is closed.
    EXPECT_EQ(collapsedStates(), (std::vector<int>{grid::flexOutlineExpanded, grid::flexOutlineCollapsed,
                                                   grid::flexOutlineCollapsed, grid::flexOutlineCollapsed}));
    EXPECT_EQ(tree().Row(), 0);
    EXPECT_EQ(list().Cols(), 6);
    EXPECT_EQ(list().Rows(), 1);
    EXPECT_EQ(w->lblDir->text(), " PRODUTTORE");
    EXPECT_FALSE(shown(w->TabStrip1));
    // The pointer's last change puts it back to the default, and the window is no longer busy.
    EXPECT_EQ(ws.ui().screenPointers.back(), ui::vbDefault);
    EXPECT_FALSE(w->isBusy());
}

TEST_P(PriceActions, DeletingEveryArticleSaysNoValuesThenSuccessAndTheWindowStays)
{
    arrange();
    w->TxtCerca->setText(ws.engine() == Engine::Sqlite ? "Cavo*" : "Cavo%");
    w->cmdFilter->click();
    ASSERT_EQ(list().Rows(), 6);
    w->cmdSelectAll->click();

    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    // With nothing left the rebuild's critical "Non ci sono valori", titled with the window
    // caption, comes before the success message.
    EXPECT_EQ(ws.ui().prompts(), QStringList({kQuestion, "Non ci sono valori", kDone}));
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    EXPECT_EQ(ws.ui().messages[1].title, w->windowTitle());
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 0);
    // Both headers went, since every article of both lists was ticked.
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 0);
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE"}));
    EXPECT_EQ(list().Cols(), 6);
    EXPECT_EQ(list().Rows(), 1);
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_FALSE(w->isBusy());
}

// A desk user with rights on the program's tables only, on a server that
// grants no one temporary tables: the deletion and its rebuild need nothing
// more.
TEST_P(PriceActions, ADeskUserWithRightsOnTheTablesOnlyDeletes)
{
    DeskUser desk(ws);
    arrange();
    select(kSecondList);
    ASSERT_EQ(list().Rows(), 3);
    tickProducts({"G1", "G2"});
    // Only the click runs as the desk user; setup and checks run as the owner.
    desk.AsDesk();
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    desk.AsOwner();
    EXPECT_EQ(ws.ui().prompts(), QStringList({kQuestion, kDone}));
    EXPECT_EQ(allProducts(), QStringList({"K1", "K2", "K3"}));
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 1);
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".Alfa - ABC", "..Listino nr 000001 del 01/01/2026", "....Uno"}));
}

TEST_P(PriceActions, SelectAllThenDeselectAllLeavesNothingTicked)
{
    arrange();
    select(kFirstList);
    w->cmdSelectAll->click();
    EXPECT_EQ(column(8), QStringList({"-1", "-1", "-1"}));
    w->cmdDeselectAll->click();
    EXPECT_EQ(column(8), QStringList({"0", "0", "0"}));
    // A Yes is queued but nothing is ticked after deselection, so both tables keep every row.
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 5);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 2);
}

TEST_P(PriceActions, OnlyTheTickColumnIsEditable)
{
    arrange();
    select(kFirstList);
    for (int col = 0; col < 10; ++col) {
        bool cancel = false;
        // BeforeEdit sets cancel for every column but 8 and 9.
        w->fgList_BeforeEdit(1, col, cancel);
        EXPECT_EQ(cancel, col != 8 && col != 9) << "column " << col;
    }
    list().userToggleCheck(2, 8);
    EXPECT_EQ(column(8), QStringList({"0", "-1", "0"}));
}

TEST_P(PriceActions, AfterAHeaderClickSortTheTickedRowsGo)
{
    arrange();
    select(kFirstList);
    w->fgList_HeaderClick(3); // by description: due (K2), tre (K3), uno (K1)
    ASSERT_EQ(column(2), QStringList({"K2", "K3", "K1"}));
    // After the sort rows 1 and 2 hold K2 and K3; the deletion follows the rows' keys, so K1
    // survives with the second list.
    list().userToggleCheck(1, 8);
    list().userToggleCheck(2, 8);
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    EXPECT_EQ(allProducts(), QStringList({"G1", "G2", "K1"}));
}

TEST_P(PriceActions, AStatementFailingHalfwayDeletesNothingAndChangesNothing)
{
    arrange();
    // The header delete is refused, so the failure comes after the articles' deletes within the
    // same run.
    refuseHeaderDeletion();
    // Tree shape, open nodes, current row and list captured before, to compare after the failure.
    tree().SetIsCollapsed(treeRow("Alfa - ABC"), grid::flexOutlineExpanded);
    select(kSecondList);
    w->cmdSelectAll->click();
    const QStringList treeBefore = treeTexts();
    const std::vector<int> statesBefore = collapsedStates();
    const int currentBefore = tree().Row();
    const QStringList productsBefore = column(2);

    // The articles go first; the emptied header is refused after them.
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    // The message starts with the no-data-deleted wording and carries the database's own reason.
    EXPECT_TRUE(ws.ui().messages[1].prompt.startsWith(QString::fromUtf8("Eliminazione non riuscita; nessun dato è stato eliminato")))
        << ws.ui().messages[1].prompt.toStdString();
    EXPECT_TRUE(ws.ui().messages[1].prompt.contains("eliminazione rifiutata"));
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    // Both tables keep every row: the articles' deletes did not stay either.
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 5);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 2);
    EXPECT_EQ(treeTexts(), treeBefore);
    EXPECT_EQ(collapsedStates(), statesBefore);
    EXPECT_EQ(tree().Row(), currentBefore);
    EXPECT_EQ(column(2), productsBefore);
    EXPECT_EQ(column(8), QStringList({"-1", "-1"}));
    EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);
}

// Keys that a joined text would confuse: a "|" inside the brand, product or
// EAN, and Null brand, product, EAN or description. The ticked articles go,
// exactly, and the success is said.
TEST_P(PriceActions, AwkwardKeysDeleteExactlyTheirOwnArticles)
{
    producer("ABC", "Alfa");
    const qlonglong priceListId = priceList("ABC");
    // A default QVariant binds as SQL NULL.
    const QVariant null;
    // brand, product, EAN, description; whether ticked
    const std::vector<std::pair<QVariantList, bool>> articles = {
        {{"A|B", "P1", "E1", "Barra nel marchio"}, true},
        {{"A", "B|P1", "E1", "Barra nel marchio"}, false},
        {{"AB1", "P|2", "E|2", "Barre nel codice|e nell'EAN"}, true},
        {{null, "P3", "E3", "Marchio Null"}, true},
        {{"", "P3", "E3", "Marchio Null"}, false},
        {{"AB1", "P4", null, "EAN Null"}, true},
        {{"AB1", null, "E5", null}, true},
        {{"AB1", "", "E5", ""}, false},
    };
    for (const auto& [v, ticked] : articles)
        ws.Exec("INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO, PRODOTTO, EAN, DESCRIZIONE) VALUES (?, ?, ?, ?, ?)",
                {priceListId, v[0], v[1], v[2], v[3]});
    // IDs are taken as consecutive from the smallest, in insertion order.
    const int firstId = ws.Scalar("SELECT MIN(ID) FROM ARTICOLI_TEMP").toInt();
    const auto idOf = [firstId](int i) { return firstId + i; }; // loaded in this order
    open();
    select(kFirstList);
    ASSERT_EQ(list().Rows(), int(articles.size()) + 1);
    // Ticks each row whose key ID is that of an article marked ticked.
    for (int r = 1; r < list().Rows(); ++r)
        for (std::size_t i = 0; i < articles.size(); ++i)
            if (articles[i].second && keyAt(r)->ID == idOf(int(i)))
                list().userToggleCheck(r, 8);
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    EXPECT_EQ(ws.ui().prompts(), QStringList({kQuestion, kDone}));
    std::vector<int> left;
    for (const auto& r : ws.Rows("SELECT ID FROM ARTICOLI_TEMP ORDER BY ID"))
        left.push_back(r[0].toInt());
    std::vector<int> expected;
    for (std::size_t i = 0; i < articles.size(); ++i)
        if (!articles[i].second)
            expected.push_back(idOf(int(i)));
    // Exactly the unticked IDs remain, in order.
    EXPECT_EQ(left, expected);
}

// Between the list and the deletion another desk changes the price list:
// one ticked article is gone and its number, on SQLite, taken by a new one.
// Nothing goes, the user hears why, and the window stays as it was.
TEST_P(PriceActions, ArticlesChangedElsewhereSinceTheyWereListedStopTheDeletion)
{
    arrange();
    select(kFirstList);
    tickProducts({"K1", "K3"});
    const QStringList treeBefore = treeTexts();
    // K3 goes behind the window's back while its row stays ticked; K9 is then added to the same
    // list.
    ws.Exec("DELETE FROM ARTICOLI_TEMP WHERE PRODOTTO = 'K3'");
    Article other;
    other.product = QStringLiteral("K9");
    other.description = QStringLiteral("Cavo nuovo");
    article(kept, other);

    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    // One of the two ticked rows no longer matches the database, so the whole deletion is refused
    // with that count.
    EXPECT_EQ(ws.ui().messages[1].prompt,
              QString::fromUtf8("Eliminazione annullata: 1 riga selezionata su 2 non è stata trovata nel database così "
                                "come è mostrata (modificata o eliminata nel frattempo). Nessun dato è stato eliminato: "
                                "aggiornare l'elenco e riprovare."));
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    EXPECT_EQ(allProducts(), QStringList({"G1", "G2", "K1", "K2", "K9"}));
    EXPECT_EQ(treeTexts(), treeBefore);
    // The ticks on K1 and K3 stay as the user left them, and the list is not reloaded.
    EXPECT_EQ(column(8), QStringList({"-1", "0", "-1"}));
    EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);
}

// A price-list explorer whose tree cannot be built once, as when the server
// stops right after a deletion committed.
class TreeFailingOnce : public FrmPrezziExplo
{
public:
    bool failNext = false;
    // Builds as usual until failNext is set; then fails once and resets the flag, so the following
    // call builds again.
    void ShowFirstLevel() override
    {
        if (!failNext) {
            FrmPrezziExplo::ShowFirstLevel();
            return;
        }
        failNext = false;
        // Leaves only the root row, as a tree whose load failed.
        tree().SetRows(1);
        throw ado::Error(QStringLiteral("server closed the connection unexpectedly"));
    }
};

TEST_P(PriceActions, ACommittedDeletionIsReportedDoneAndAFailedRebuildSeparatelyThenTheNextClickRebuilds)
{
    arrange();
    // The fixture's window is destroyed before the failing one takes its place.
    w.reset();
    auto window = std::make_unique<TreeFailingOnce>();
    window->resize(1000, 600);
    // A reference kept before the move, since w afterwards holds the window through its base type.
    TreeFailingOnce& failing = *window;
    w = std::move(window);
    select(kSecondList);
    w->cmdSelectAll->click();
    // Set only after the window was built, so the first tree load succeeds and the one after the
    // deletion fails.
    failing.failNext = true;
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    EXPECT_EQ(allProducts(), QStringList({"K1", "K2", "K3"})) << "committed";
    // Three messages: the question, the success, then the rebuild's failure with the server's
    // text.
    ASSERT_EQ(ws.ui().messages.size(), 3u);
    EXPECT_EQ(ws.ui().messages[1].prompt, kDone);
    EXPECT_EQ(ws.ui().messages[2].prompt,
              QString::fromUtf8("L'eliminazione è stata eseguita, ma l'albero e l'elenco non sono stati ricaricati:\n\n"
                                "server closed the connection unexpectedly\n\nFare clic sull'albero per ricaricarli."));
    EXPECT_EQ(ws.ui().messages[2].style, ui::vbCritical);
    EXPECT_EQ(tree().Rows(), 1);
    EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);

    // A click on the root rebuilds tree and list with no further message.
    select(0);
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".Alfa - ABC", "..Listino nr 000001 del 01/01/2026", "....Uno"}));
    EXPECT_EQ(ws.ui().messages.size(), 3u);
}

// The connection breaks once the commit has gone: the server deleted, the
// window heard nothing. It says the outcome is not known, never that nothing
// was deleted, and the next click on the tree shows what the database holds.
TEST_P(PriceActions, ADeletionWhoseCommitWentUnansweredIsInDoubtAndTheNextClickRebuilds)
{
    if (ws.engine() != Engine::Postgres)
        GTEST_SKIP() << "a commit goes unanswered over a server session only";
    arrange();
    select(kSecondList);
    w->cmdSelectAll->click();
    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    // The program's connections go through the proxy only while this scope lives.
    const PgHostScope through(proxy.host());
    proxy.CutAfterCommit();
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    ASSERT_TRUE(proxy.HasCut());
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    const QString said = ws.ui().messages[1].prompt;
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("Non si sa se l'eliminazione sia stata eseguita:"))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QString::fromUtf8("Fare clic sull'albero per ricaricare l'albero e l'elenco e vedere "
                                                "che cosa contiene ora il database.")))
        << said.toStdString();
    // The user must not hear that nothing was deleted, since the server committed.
    EXPECT_FALSE(said.contains("nessun dato")) << said.toStdString();
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);
    EXPECT_EQ(allProducts(), QStringList({"K1", "K2", "K3"})) << "the server committed";

    select(0);
    EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".Alfa - ABC", "..Listino nr 000001 del 01/01/2026", "....Uno"}));
    EXPECT_EQ(ws.ui().messages.size(), 2u);
}

// The session is cut once the commit was answered, at the rebuild's first
// statement or any later one: the deletion is said done, then the rebuild's
// failure, and the next click on the tree rebuilds.
TEST_P(PriceActions, ADeletionIsSaidDoneWhicheverStatementAfterItsCommitMeetsACut)
{
    if (ws.engine() != Engine::Postgres)
        GTEST_SKIP() << "a session cut after its commit is a server's";
    arrange();
    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    int cutPoints = 0;
    // Each pass cuts one send later after the commit, remaking the second list (the previous pass
    // deleted it) and reopening the window from the second pass on.
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE("cut at the send " + std::to_string(n) + " after the commit");
        if (n > 1) {
            // The second price list again, as arrange() made it.
            emptied = priceList("ABC", "000002");
            for (const char* product : {"G1", "G2"}) {
                Article a;
                a.product = QString::fromLatin1(product);
                a.description = QStringLiteral("Cavo");
                a.discountFamily = QStringLiteral("S1");
                article(emptied, a);
            }
            open();
        }
        ws.ui().messages.clear();
        select(kSecondList);
        w->cmdSelectAll->click();
        {
            const PgHostScope through(proxy.host());
            proxy.CutAtSendAfterCommit(n);
            ws.ui().answers = {ui::vbYes};
            w->cmdDelete->click();
        }
        EXPECT_EQ(allProducts(), QStringList({"K1", "K2", "K3"})) << "committed";
        // No cut means n passed the last statement after the commit; the loop ends there.
        if (!proxy.HasCut())
            break; // past the rebuild's last statement
        ++cutPoints;
        ASSERT_EQ(ws.ui().messages.size(), 3u) << ws.ui().messages.back().prompt.toStdString();
        EXPECT_EQ(ws.ui().messages[1].prompt, kDone);
        EXPECT_TRUE(ws.ui().messages[2].prompt.startsWith(QString::fromUtf8(
            "L'eliminazione è stata eseguita, ma l'albero e l'elenco non sono stati ricaricati:\n\n")))
            << ws.ui().messages[2].prompt.toStdString();
        EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);

        select(0);
        EXPECT_EQ(treeTexts(), QStringList({"PRODUTTORE", ".Alfa - ABC", "..Listino nr 000001 del 01/01/2026", "....Uno"}));
        EXPECT_EQ(ws.ui().messages.size(), 3u);
    }
    // At least the tree read after the commit must have been cut once.
    EXPECT_GE(cutPoints, 1) << "the tree's read";
}

// ---------------------------------------------------------------- results cut short

// A PostgreSQL session cut part-way through a result: what was read before
// the cut is never shown as the whole tree or list.
class CutShort : public PriceActions
{
protected:
    void SetUp() override
    {
        // Every test of this suite needs a PostgreSQL session; the SQLite runs skip here.
        if (GetParam() != Engine::Postgres)
            GTEST_SKIP() << "a PostgreSQL session only";
    }
    // n producers "aaa", "aab", ... with one price list each: a tree result
    // far longer than the cut.
    void manyPriceLists(int n)
    {
        // Producer names are three base-26 letters of g: g = 27 gives 27 / 676 = 0, 27 / 26 % 26 =
        // 1, 27 % 26 = 1, so "abb".
        ws.Exec(QStringLiteral("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, "
                               "ULTIMA_VARIAZIONE, DESCRIZIONE, VERSIONE, LISTINO) "
                               "SELECT chr(97 + g / 676 % 26) || chr(97 + g / 26 % 26) || chr(97 + g % 26), "
                               "'01234567890', '000001', '20260101', '20260115', 'Listino', '1', 'LISTINO' "
                               "FROM generate_series(0, %1) AS g")
                    .arg(n - 1));
        // One article each: a deletion takes every emptied price list along.
        ws.Exec(QStringLiteral("INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO, PRODOTTO, EAN, DESCRIZIONE) "
                               "SELECT IdListino, PRODUTTORE, 'Z1', 'Z1', 'Articolo' FROM ARTICOLI_TEMP_TES"));
    }
    // Cuts the program's next session after bytes from the server.
    void cutAfter(qint64 bytes)
    {
        ASSERT_TRUE(proxy.IsValid());
        through = std::make_unique<PgHostScope>(proxy.host());
        // The cut is set after the scope routes the program through the proxy.
        proxy.CutAfterServerBytes(bytes);
    }
    PgProxy proxy;
    std::unique_ptr<PgHostScope> through;
};

// The tree's queries have no values: Qt's driver reads them.
TEST_P(CutShort, ATreeCutShortIsAFailedLoad)
{
    // 3000 price lists make a tree result much longer than the 20000 bytes let through.
    manyPriceLists(3000);
    cutAfter(20000);
    open();
    EXPECT_TRUE(proxy.HasCut());
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
    // A failed tree load raises NoDataFlag, and the tree keeps only its root.
    EXPECT_TRUE(NoDataFlag) << "the main window closes it, as after any failed load";
    EXPECT_EQ(tree().Rows(), 1);
}

// A node's articles are read with libpq as the server sends them.
TEST_P(CutShort, AnArticleListCutShortKeepsItsHeadingsAloneAndTheNextClickFillsIt)
{
    producer("ABC", "Alfa");
    family("FAM_SCONTI", "ABC", "S1", "Uno");
    manyArticles(priceList("ABC"), 3000, "S1");
    open();
    // The cut is set after open(), so the tree loads whole and only the list's read is cut.
    cutAfter(30000);
    select(kFirstList);
    EXPECT_TRUE(proxy.HasCut());
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
    // The list keeps its nine headings, the boolean tick column and an empty selection label, with
    // no half-read rows.
    EXPECT_EQ(list().Rows(), 1);
    ASSERT_EQ(list().Cols(), 9);
    EXPECT_EQ(list().TextMatrix(0, 1), "Marca");
    EXPECT_EQ(list().ColDataType(8), grid::flexDTBoolean);
    EXPECT_EQ(w->lblSelection->text(), "");

    // Going to the root and back reloads the list: 3000 articles plus the heading, with no new
    // message.
    select(0);
    select(kFirstList);
    EXPECT_EQ(list().Rows(), 3001);
    EXPECT_EQ(ws.ui().messages.size(), 1u);
}

TEST_P(CutShort, ARebuildCutShortAfterADeletionIsSaidAfterTheDeletionAndTheNextClickRebuilds)
{
    manyPriceLists(3000);
    arrange();
    select(kSecondList);
    w->cmdSelectAll->click();
    cutAfter(20000);
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    EXPECT_TRUE(proxy.HasCut());
    EXPECT_EQ(ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP WHERE PRODOTTO LIKE 'G%'").toInt(), 0) << "committed";
    ASSERT_EQ(ws.ui().messages.size(), 3u);
    EXPECT_EQ(ws.ui().messages[1].prompt, kDone);
    EXPECT_TRUE(ws.ui().messages[2].prompt.startsWith(QString::fromUtf8(
        "L'eliminazione è stata eseguita, ma l'albero e l'elenco non sono stati ricaricati:")))
        << ws.ui().messages[2].prompt.toStdString();
    EXPECT_EQ(tree().Rows(), 1);

    select(0);
    // 1 + 2 × 3000 + 3 = 6004: the root, each producer with its one list, then Alfa, its kept list
    // and its family.
    EXPECT_EQ(tree().Rows(), 1 + 2 * 3000 + 3) << "every producer, and Alfa's remaining list and family";
    EXPECT_EQ(ws.ui().messages.size(), 3u);
}

// Instantiated on every engine; the SQLite runs skip in SetUp.
INSTANTIATE_TEST_SUITE_P(Engines, CutShort, ::testing::ValuesIn(Engines()), EngineName);

// A refused deletion of many articles: the message names the action and the
// database's reason, with at most the start of the statement.
TEST_P(PriceActions, ARefusedBatchIsReportedInAFewLines)
{
    producer("BIG", "Grande");
    manyArticles(priceList("BIG"), 300);
    if (ws.engine() == Engine::Sqlite) {
        // The refusal is on the articles this time, so the first delete of the batch fails.
        ws.Exec("CREATE TRIGGER refuse BEFORE DELETE ON ARTICOLI_TEMP BEGIN SELECT RAISE(ABORT, 'eliminazione rifiutata'); END");
    } else {
        ws.Exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'eliminazione rifiutata'; END $$ "
                "LANGUAGE plpgsql");
        ws.Exec("CREATE TRIGGER refuse BEFORE DELETE ON ARTICOLI_TEMP FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    open();
    select(kFirstList);
    w->cmdSelectAll->click();
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    const QString prompt = ws.ui().messages[1].prompt;
    EXPECT_TRUE(prompt.startsWith(QString::fromUtf8("Eliminazione non riuscita; nessun dato è stato eliminato:")));
    EXPECT_TRUE(prompt.contains("eliminazione rifiutata")) << prompt.toStdString();
    // However long the batch, the prompt stays within 300 characters and 6 line breaks.
    EXPECT_LE(prompt.size(), 300) << prompt.toStdString();
    EXPECT_LE(prompt.count(u'\n'), 6) << prompt.toStdString();
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 300);
}

TEST_P(PriceActions, ExportWritesTheListAsItIsShown)
{
    arrange();
    Article big;
    big.product = QStringLiteral("K4");
    big.description = QStringLiteral("Quadro");
    big.discountFamily = QStringLiteral("S1");
    // Values that show formatting: 1685409.47 must appear as "1.685.409,47" and "06427" as
    // "6.427".
    big.wholesale = 1685409.47;
    big.qtyCarton = QStringLiteral("06427");
    article(kept, big);
    select(kFirstList);
    const int row = list().FindRow("K4", 1, 2, true, true);
    ASSERT_GT(row, 0);
    const QString file = ws.root() + "/articoli.xls";
    // The queued file name answers the save dialog.
    ws.ui().fileAnswers = {file};
    w->cmdExcel->click();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    EXPECT_TRUE(lines.value(0).startsWith("Sigla\tMarca\tCodice\tDescrizione")) << lines.value(0).toStdString();
    EXPECT_TRUE(lines.value(1).contains("\tK1\tCavo uno\t"));
    // Every cell as the list shows it; the tick column as its value.
    const QString line = QString::fromLatin1(lines.value(row)).chopped(1);
    QStringList shown;
    for (int c = 0; c < list().Cols(); ++c)
        shown << (c == 8 ? list().TextMatrix(row, c) : list().displayText(row, c));
    EXPECT_EQ(line.split(u'\t'), shown);
    EXPECT_TRUE(line.contains("\t1.685.409,47\t")) << line.toStdString();
    EXPECT_TRUE(line.contains("\t6.427\t")) << line.toStdString();
}

// ---------------------------------------------------------------- list events

TEST_P(PriceActions, TypeAheadInAColumnAndNotInColumnZero)
{
    arrange();
    select(kFirstList);
    clickRow(1, 3);
    // "CAVO T" in the description column matches "Cavo tre" in any case, so row 3 becomes current.
    for (char c : QByteArray("CAVO T"))
        list().userKeyPress(c);
    EXPECT_EQ(list().Row(), 3);
    EXPECT_EQ(w->LblDescArt->text(), "Cavo tre") << "the detail follows the row";

    // A left click empties the text, so "k2" in the product column then finds K2, row 2.
    clickRow(1, 2); // a click empties the text
    EXPECT_EQ(w->typeAheadText(), "");
    list().userKeyPress('k');
    list().userKeyPress('2');
    EXPECT_EQ(list().Row(), 2);

    // In column 0 the key is left to the grid: the row stays and the text stays empty.
    clickRow(1, 0);
    list().userKeyPress('A');
    EXPECT_EQ(list().Row(), 1);
    EXPECT_EQ(w->typeAheadText(), "");
}

TEST_P(PriceActions, ARightClickPopsUpTheMainMenuWhoseDefaultRemovesThePanel)
{
    arrange();
    // This test needs the explorer opened by Main's toolbar, so the fixture's window is dropped.
    w.reset();
    Main main;
    RegisterPriceExplorer();
    // The toolbar button opens the registered explorer, found afterwards by its window name.
    main.Toolbar1->Click(QStringLiteral("btn_2"));
    auto* explorer = windows::Find<FrmPrezziExplo>(QStringLiteral("FrmPrezziExplo"));
    ASSERT_NE(explorer, nullptr);
    grid::FlexGrid& l = explorer->list();
    for (int r = 0; r < explorer->tree().Rows(); ++r)
        if (explorer->tree().TextMatrix(r, 0) == kFirstList)
            explorer->tree().userMouseDown(r, 0, grid::vbLeftButton, 0, 10, 10);
    l.userMouseDown(1, 3, grid::vbLeftButton, 0, 10, 10);
    l.userClick();
    l.userKeyPress('c');
    ASSERT_FALSE(explorer->TabStrip1->isHidden());

    // A right click shows Main's popup menu; the type-ahead text is kept.
    l.userMouseDown(2, 3, grid::vbRightButton, 0, 1500, 600);
    EXPECT_TRUE(main.mnuPopUp->isVisible());
    ASSERT_EQ(main.mnuPopUp->defaultAction(), main.mnuPopUpRemoveDetail);
    EXPECT_EQ(main.mnuPopUp->defaultAction()->text(), "Rimuovi Dettagli");
    EXPECT_EQ(explorer->typeAheadText(), "c") << "only a left click empties the text";
    // The default action hides the detail strip and its first page, while the row stays selected.
    main.mnuPopUp->defaultAction()->trigger();
    main.mnuPopUp->hide();
    EXPECT_TRUE(explorer->TabStrip1->isHidden());
    EXPECT_TRUE(explorer->PDettagli[0]->isHidden());
    EXPECT_EQ(l.SelectedRows(), 1);

    l.userMouseDown(1, 3, grid::vbLeftButton, 0, 10, 10);
    l.userClick();
    EXPECT_FALSE(main.mnuPopUp->isVisible());
    EXPECT_EQ(explorer->typeAheadText(), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceActions, ::testing::ValuesIn(Engines()), EngineName);

// SQLite numbers price lists and articles past 2^31 - 1 (AUTOINCREMENT never
// reuses a number): the list, the detail panel and the deletion carry them
// whole. Two articles alike but for their numbers, 7 and 2^32 + 7, are told
// apart; a price list numbered past 2^31 is found, shown and emptied.
class WholeNumbers : public PriceActions
{
};

TEST_P(WholeNumbers, ArticlesAndPriceListsNumberedPast32BitsAreShownAndDeletedAsThemselves)
{
    // Past 2^32, these IDs differ from 7 only in their upper bits.
    constexpr qlonglong kTwinId = 4294967303LL; // 2^32 + 7
    constexpr qlonglong kBigList = 2147483653LL; // 2^31 + 5
    producer("ABC", "Alfa");
    const qlonglong small = priceList("ABC", "000001");
    ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (IdListino, PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, ULTIMA_VARIAZIONE, "
            "DESCRIZIONE, VERSIONE, LISTINO) VALUES (?, 'ABC', '01234567890', '000002', '20260101', '20260115', "
            "'Listino', '1', 'LISTINO')",
            {kBigList});
    Article a;
    a.product = "TWIN";
    a.description = "Presa gemella";
    // Each article is inserted, then its ID rewritten: 7 and 2^32 + 7 in the first list, 2^32 + 8
    // in the header numbered 2^31 + 5.
    for (const auto& [list, id, wholesale] :
         {std::tuple{small, 7LL, 1.25}, std::tuple{small, kTwinId, 9.5}, std::tuple{kBigList, kTwinId + 1, 4.0}}) {
        a.wholesale = wholesale;
        ws.Exec("UPDATE ARTICOLI_TEMP SET ID = ? WHERE ID = ?", {id, article(list, a)});
    }
    open();
    ArticleDetailPages& pages = w->detailPanel().pages();

    select(kFirstList);
    ASSERT_EQ(list().Rows(), 3);
    // The twin is row 2 and carries its full 64-bit number in its key.
    EXPECT_EQ(keyAt(2), keyOf(small, kTwinId));
    clickRow(2);
    EXPECT_EQ(pages.LabelPrGro->text(), ArticleDetailPages::PriceText(9.5)) << "the detail of the row's own article";
    clickRow(1);
    EXPECT_EQ(pages.LabelPrGro->text(), ArticleDetailPages::PriceText(1.25));
    list().userToggleCheck(2, 8);
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    EXPECT_EQ(ws.ui().prompts(), QStringList({kQuestion, kDone}));
    EXPECT_EQ(ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP WHERE IdListino = ?", {small}).toInt(), 1);
    EXPECT_EQ(ws.Scalar("SELECT ID FROM ARTICOLI_TEMP WHERE IdListino = ?", {small}).toLongLong(), 7)
        << "the ticked twin went, and only it";

    select(kSecondList);
    ASSERT_EQ(list().Rows(), 2);
    EXPECT_EQ(keyAt(1), keyOf(kBigList, kTwinId + 1));
    clickRow(1);
    EXPECT_EQ(pages.LabelPrGro->text(), ArticleDetailPages::PriceText(4.0));
    list().userToggleCheck(1, 8);
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete->click();
    // The record keeps both runs, so each deletion added its question and its success.
    EXPECT_EQ(ws.ui().prompts(), QStringList({kQuestion, kDone, kQuestion, kDone}));
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 1);
    EXPECT_EQ(ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP_TES WHERE IdListino = ?", {kBigList}).toInt(), 0)
        << "the emptied price list went with its article";
}

// PostgreSQL's columns are 32-bit INTEGERs: such numbers are SQLite's alone.
INSTANTIATE_TEST_SUITE_P(Engines, WholeNumbers, ::testing::Values(Engine::Sqlite), vqtest::EngineName);

} // namespace
