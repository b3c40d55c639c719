/*
 * Runs the two family explorer windows, discount and statistical, against each engine from
 * Engines(). Each test gets its own Workspace, which supplies the tables and the scripted answers
 * and records messages, pointer changes and DoEvents calls. The fixture adds producers and
 * families, opens a window, chooses tree nodes and reads list columns. The tests check the tree
 * and list contents, yielding during fills, deletion of ticked rows with its all-or-nothing and
 * in-doubt outcomes, the popup and the twip layout. The PostgreSQL-only tests route the session
 * through PgProxy to cut it at chosen points.
 */
#include "explorers/families/FamilyExplorer.h"
#include "explorers/families/FamilyExplorerRegistration.h"
#include "explorers/families/FamilyQueries.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/Twips.h"
#include "shell/Globals.h"
#include "shell/HiddenMenuWindows.h"
#include "shell/Main.h"
#include "shell/Windows.h"
#include "platform/ado/Error.h"
#include "support/PgProxy.h"
#include "support/Workspace.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace vqtest;

namespace {

// This is the confirmation asked before each deletion; tests that expect no message after the
// deletion compare all prompts with this one alone.
const QString kQuestion = QString::fromUtf8("ATTENZIONE: Si è veramente sicuri di volere eliminare i dati selezionati ?");

enum class Which { Sconti, Statistiche };

struct Case {
    Engine engine;
    Which which;
};

// Lets gtest print a failing parameter as, for example, Postgres/Statistiche instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << (c.engine == Engine::Sqlite ? "Sqlite" : "Postgres") << (c.which == Which::Sconti ? "/Sconti" : "/Statistiche");
}

// Builds the test name suffix, for example Sqlite_Sconti, joined with an underscore because gtest
// names allow only letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.engine == Engine::Sqlite ? "Sqlite" : "Postgres")
           + (info.param.which == Which::Sconti ? "_Sconti" : "_Statistiche");
}

// Pairs each engine from Engines() with both windows, so n engines give 2n cases.
std::vector<Case> Cases()
{
    std::vector<Case> out;
    for (Engine e : Engines())
        for (Which w : {Which::Sconti, Which::Statistiche})
            out.push_back({e, w});
    return out;
}

class FamilyWindow : public ::testing::TestWithParam<Case>
{
protected:
    // Declared before w, so it is destroyed after it: the window always goes before its workspace.
    Workspace ws{GetParam().engine};
    std::unique_ptr<FamilyExplorer> w;

    bool statistical() const { return GetParam().which == Which::Statistiche; }
    QString table() const { return statistical() ? "FAM_STATISTICHE" : "FAM_SCONTI"; }
    QString caption() const { return statistical() ? "Famiglie Statistiche" : "Famiglie di Sconti"; }

    void producer(const QString& code, const QVariant& name)
    {
        // A QVariant() name inserts Null, as for producer BBB in the first test.
        ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?, ?)", {code, name});
    }
    void families(const QString& producer, int n, const QString& prefix = "F")
    {
        // Both of the first two columns receive the producer code. Codes are the prefix plus a
        // zero-padded three-digit index, so prefix F and i = 7 give F007, and up to 999 the codes
        // compare as text in insertion order.
        for (int i = 0; i < n; ++i)
            ws.Exec("INSERT INTO " + table() + " VALUES (?, ?, ?, ?)",
                    {producer, producer, QStringLiteral("%1%2").arg(prefix).arg(i, 3, 10, QChar('0')),
                     QStringLiteral("Descrizione %1").arg(i)});
    }
    void open()
    {
        if (statistical())
            w = std::make_unique<FrmFamStatisticheExplo>();
        else
            w = std::make_unique<FrmFamScontiExplo>();
        w->resize(1000, 700);
        w->show(); // a hidden widget defers its resize events
    }
    grid::FlexGrid& tree() { return w->tree(); }
    grid::FlexGrid& list() { return w->list(); }
    // Returns the tree row showing the text in column 0, or -1 when no row shows it, as the tests
    // after deletions check.
    int treeRowOf(const QString& text) { return tree().FindRow(text, 0, 0, true, true); }
    // Sets both the current row and the selection row. A missing node makes the ASSERT fail and
    // return from this helper only, so the calling test goes on.
    void choose(const QString& nodeText)
    {
        const int r = treeRowOf(nodeText);
        ASSERT_GT(r, 0) << nodeText.toStdString();
        tree().SetRow(r);
        tree().SetRowSel(r);
    }
    // Starts at 1 to skip the header row; a list with only its header gives an empty string list.
    QStringList column(int col)
    {
        QStringList out;
        for (int r = 1; r < list().Rows(); ++r)
            out << list().TextMatrix(r, col);
        return out;
    }
    // Queues a Yes for the next question put through the workspace's message box.
    void answerYes() { ws.ui().answers.push_back(ui::vbYes); }
};

// ---------------------------------------------------------------- tree and list

TEST_P(FamilyWindow, TreeNodesAndTheFirstProducersFamilies)
{
    // The trailing spaces show which window trims: the discount tree keeps all three before " - ",
    // and the statistical tree drops them (see alfa below).
    producer("AAA", "Alfa Elettrica   ");
    // BBB has a Null name and no families, so no tree node is expected for it: the tree holds the
    // header, AAA and CCC.
    producer("BBB", QVariant());
    families("AAA", 3);
    // CCC has families but no producer row, so its node shows the code on both sides, CCC - CCC.
    families("CCC", 2); // no row in PRODUTTORI
    open();

    ASSERT_EQ(tree().Rows(), 3);
    EXPECT_EQ(tree().TextMatrix(0, 0), "PRODUTTORE");
    const QString alfa = statistical() ? "Alfa Elettrica - AAA" : "Alfa Elettrica    - AAA";
    EXPECT_EQ(tree().TextMatrix(1, 0), alfa);
    EXPECT_EQ(tree().RowData(1).toString(), alfa);
    EXPECT_EQ(tree().RowOutlineLevel(1), 2);
    EXPECT_EQ(tree().TextMatrix(2, 0), "CCC - CCC");
    // The discount window moves the current row to the first producer, while the statistical one
    // leaves it on the header row 0; both list the first producer's families.
    EXPECT_EQ(tree().Row(), statistical() ? 0 : 1);
    EXPECT_FALSE(NoDataFlag);
    EXPECT_EQ(ArticleLevel, 2);
    EXPECT_EQ(ListMode, 0);

    // The first producer's families, unticked, keyed, counted.
    ASSERT_EQ(list().Rows(), 4);
    // There are four columns: brand, code, description and a boolean tick column. Three families
    // plus the header give four rows.
    EXPECT_EQ(list().Cols(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(list().TextMatrix(0, c), QStringList({"Marca", "Famiglia", "Descrizione", "Seleziona"})[c]);
    EXPECT_EQ(list().ColDataType(3), grid::flexDTBoolean);
    EXPECT_EQ(column(1), QStringList({"F000", "F001", "F002"}));
    // Ticks start as empty text, not "0"; Select all and Deselect all write -1 and 0.
    EXPECT_EQ(column(3), QStringList({"", "", ""}));
    // Rebuilds the key of list row 2, which is the second family, F001, from the grid row.
    const auto key = families::FamilyRowKey::OfRow(list(), 2);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->SIGLA_PRODUTTORE, QVariant("AAA"));
    EXPECT_EQ(key->MARCA_PRODUTTORE, QVariant("AAA"));
    EXPECT_EQ(key->CODICE, QVariant("F001"));
    EXPECT_EQ(w->lblSelection->text(), "3 Oggetti ");
    EXPECT_EQ(w->lblDir->text(), " " + alfa); // the producer whose families are listed
    EXPECT_TRUE(ws.ui().messages.empty());

    choose("CCC - CCC");
    EXPECT_EQ(column(1), QStringList({"F000", "F001"}));
    EXPECT_EQ(w->lblSelection->text(), "2 Oggetti ");
    // Choosing a node switches ListMode from 0 to 1, and the last mouse pointer set is the default
    // again.
    EXPECT_EQ(ListMode, 1);
    EXPECT_EQ(ws.ui().windowPointers.back().second, ui::vbDefault);
}

TEST_P(FamilyWindow, EmptyTableSaysNoValuesAndTheMainWindowClosesIt)
{
    // Registers the explorers so that Main's handlers can load them by name through windows::Load.
    RegisterFamilyExplorers();
    Main main;
    // Drops the messages from building Main, so that the count below sees only the window's own.
    ws.ui().messages.clear();
    const QString name = statistical() ? "FrmFamStatisticheExplo" : "FrmFamScontiExplo";
    if (statistical())
        main.VisStatistiche_Click();
    else
        main.VisSconti_Click();
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].prompt, "Non ci sono valori");
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
    EXPECT_EQ(ws.ui().messages[0].title, caption());
    // The load on an empty table leaves no instance under the name.
    EXPECT_EQ(windows::Find(name), nullptr);

    families("AAA", 2);
    // Toolbar button btn_0 opens the discount window and btn_1 the statistical one.
    ui::Toolbar::Button& button = *main.Toolbar1->Find(statistical() ? "btn_1" : "btn_0");
    main.Toolbar1_ButtonClick(button);
    ASSERT_NE(windows::Find(name), nullptr);
    // Once rows exist, the toolbar opens the window as a maximized MDI child, with no further
    // message.
    EXPECT_TRUE(windows::WindowState(name) & Qt::WindowMaximized);
    EXPECT_EQ(ws.ui().messages.size(), 1u);
    // Unloads the instances and forgets the registrations, so the next test starts with none.
    windows::ResetRegistry();
}

TEST_P(FamilyWindow, AClickDuringTheFirstFillLeavesOneChildWindow)
{
    // The window's load yields during its first fill; a click arriving then
    // (a double click, or the other family window's button) must still leave
    // one child window, the one asked for last.
    ws.Exec("INSERT INTO FAM_SCONTI VALUES ('AAA', 'AAA', 'X', 'x')");
    // Both tables get an AAA family X, so whichever window the nested click opens has a row to
    // show; only this case's table then gets 60 more.
    ws.Exec("INSERT INTO FAM_STATISTICHE VALUES ('AAA', 'AAA', 'X', 'x')");
    families("AAA", 60);
    RegisterFamilyExplorers();
    const QString self = statistical() ? "FrmFamStatisticheExplo" : "FrmFamScontiExplo";
    const QString other = statistical() ? "FrmFamScontiExplo" : "FrmFamStatisticheExplo";
    // Runs once with the nested click on the same button, and once on the other window's button.
    for (const bool sameButton : {true, false}) {
        Main main;
        ui::Toolbar::Button& button = *main.Toolbar1->Find(statistical() ? "btn_1" : "btn_0");
        ui::Toolbar::Button& otherButton = *main.Toolbar1->Find(statistical() ? "btn_0" : "btn_1");
        bool clicked = false;
        // The window's load yields at its first DoEvents during the fill; the nested click is made
        // there, and only once.
        ws.ui().onDoEvents = [&] {
            if (!clicked) {
                clicked = true;
                main.Toolbar1_ButtonClick(sameButton ? button : otherButton);
            }
        };
        main.Toolbar1_ButtonClick(button);
        ws.ui().onDoEvents = nullptr;
        ASSERT_TRUE(clicked);
        // Runs the deleteLater calls from Unload and from Load's discarded instance, so only the
        // surviving frames are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString shown = sameButton ? self : other;
        QStringList children;
        for (QMdiSubWindow* frame : main.MdiArea->subWindowList())
            if (frame->widget())
                children << frame->widget()->objectName();
        EXPECT_EQ(children.join(", ").toStdString(), shown.toStdString()) << "same button: " << sameButton;
        ASSERT_NE(windows::Find(shown), nullptr);
        // With the same button there are 61 families plus the header, 62 rows; with the other
        // button there is its one X family plus the header, 2 rows.
        EXPECT_EQ(windows::Find(shown)->findChild<grid::FlexGridView*>("fgList")->grid().Rows(), sameButton ? 62 : 2);
        windows::UnloadAll();
        // Deletes the unloaded instances before the next round builds a new Main.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    windows::ResetRegistry();
}

TEST_P(FamilyWindow, ProducerNamesWithDashesAndCodesWithApostrophes)
{
    producer("A-1", "Bianchi - Rossi");
    producer("O'K", "Okay");
    families("A-1", 2);
    // Apostrophes in the producer and its codes, and dashes in the other producer's name and code,
    // check that each node still maps back to its own producer.
    families("O'K", 3, "X'");
    open();
    // The node joins name and code with " - ", so this name holds the separator twice; the list
    // must still be A-1's.
    choose("Bianchi - Rossi - A-1");
    EXPECT_EQ(column(1), QStringList({"F000", "F001"}));
    choose("Okay - O'K");
    EXPECT_EQ(column(1), QStringList({"X'000", "X'001", "X'002"}));

    // Ticks only row 2, X'001. After Yes, 5 - 1 = 4 rows remain, and no message follows the
    // question.
    list().SetTextMatrix(2, 3, "-1");
    answerYes();
    w->cmdDelete_Click();
    EXPECT_EQ(ws.Count(table()), 4);
    EXPECT_EQ(ws.Scalar("SELECT COUNT(*) FROM " + table() + " WHERE CODICE = ?", {"X'001"}).toInt(), 0);
    EXPECT_EQ(ws.ui().messages.size(), 1u); // the question only
}

TEST_P(FamilyWindow, RepaintsAndYieldsEveryTwentyFiveRows)
{
    // Counting the header row, the lists hold 24, 25 and 50 rows, which gives 0, 1 and 2 yields at
    // one per 25 rows.
    families("AAA", 23);
    families("BBB", 24);
    families("CCC", 49);
    open();
    struct Expect {
        const char* node;
        int yields;
    } cases[] = {{"AAA - AAA", 0}, {"BBB - BBB", 1}, {"CCC - CCC", 2}};
    for (const Expect& c : cases) {
        const int before = ws.ui().doEventsCount;
        choose(c.node);
        EXPECT_EQ(ws.ui().doEventsCount - before, c.yields) << c.node;
        // Redraw is back at 1 after each fill.
        EXPECT_EQ(list().Redraw(), 1);
    }
    EXPECT_EQ(list().Rows(), 50);
}

TEST_P(FamilyWindow, AnotherProducerChosenDuringAFillWins)
{
    // AAA's 300 rows make the fill yield. Choosing BBB from inside that yield must leave only
    // BBB's list.
    families("AAA", 300);
    families("BBB", 30, "B");
    open();
    choose("BBB - BBB");
    bool switched = false;
    ws.ui().onDoEvents = [&] {
        if (!switched) {
            switched = true;
            choose("BBB - BBB");
        }
    };
    choose("AAA - AAA");
    ws.ui().onDoEvents = nullptr;
    ASSERT_TRUE(switched);
    // There are 30 B families plus the header, and the first code is B000: no rows from the
    // interrupted AAA fill remain.
    EXPECT_EQ(list().Rows(), 31);
    EXPECT_EQ(column(1).front(), "B000");
    // removeDuplicates returns how many strings it removed, so 0 means no code appears twice.
    EXPECT_EQ(column(1).removeDuplicates(), 0);
    EXPECT_EQ(w->lblSelection->text(), "30 Oggetti ");
    EXPECT_EQ(ws.ui().windowPointers.back().second, ui::vbDefault);
}

TEST_P(FamilyWindow, MoreThan32767FamiliesAreListedAndCountedWhole)
{
    // Generates 32800 AAA rows with a recursive CTE, past 32767, the largest signed 16-bit value.
    ws.Exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 32800) "
            "INSERT INTO " + table() + " SELECT 'AAA', 'AAA', 'F' || CAST(i AS VARCHAR(10)), 'D' FROM c");
    open();
    // The list holds 32800 families plus the header row.
    EXPECT_EQ(list().Rows(), 32801);
    EXPECT_EQ(w->lblSelection->text(), "32800 Oggetti ");
}

TEST_P(FamilyWindow, AFailingListQueryIsReportedOnce)
{
    families("AAA", 2);
    families("BBB", 2);
    open();
    // Dropping the table after the window opened makes the next list read fail.
    ws.Exec("DROP TABLE " + table());
    choose("BBB - BBB");
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_TRUE(ws.ui().messages[0].prompt.contains("BBB"));
    EXPECT_EQ(ws.ui().messages[0].title, caption());
    // The failed fill leaves only the header, redraw on and the default pointer. Its single
    // message names the producer and carries the window caption.
    EXPECT_EQ(list().Rows(), 1);
    EXPECT_EQ(list().Redraw(), 1);
    EXPECT_EQ(ws.ui().windowPointers.back().second, ui::vbDefault);
}

// ---------------------------------------------------------------- ticks and deletion

TEST_P(FamilyWindow, TicksAndTheEditGuard)
{
    families("AAA", 3);
    open();
    w->show();
    w->cmdSelectAll_Click();
    EXPECT_EQ(column(3), QStringList({"-1", "-1", "-1"}));
    w->cmdDeselectAll_Click();
    EXPECT_EQ(column(3), QStringList({"0", "0", "0"}));
    // Either the application's focus widget or the window's own focus widget is accepted, since a
    // window that is not active may not hold application focus.
    EXPECT_EQ(QApplication::focusWidget() == w->cmdSelectAll || w->focusWidget() == w->cmdSelectAll, true);
    for (int col = 0; col < 4; ++col) {
        bool cancel = false;
        // Only column 3, the tick column, can be edited: BeforeEdit cancels edits on columns 0 to
        // 2.
        w->fgList_BeforeEdit(1, col, cancel);
        EXPECT_EQ(cancel, col != 3) << col;
    }
    // A user toggle on row 1, which holds 0 after Deselect all, writes -1.
    list().userToggleCheck(1, 3);
    EXPECT_EQ(list().TextMatrix(1, 3), "-1");
}

TEST_P(FamilyWindow, DeletesTheTickedFamiliesOnYes)
{
    families("AAA", 4);
    families("BBB", 2, "B");
    open();
    // "-1" goes, "0", empty and "True"-less text stay.
    list().SetTextMatrix(1, 3, "-1");
    // Row 2 gets an explicit 0 and row 3 keeps its empty tick, so only rows 1 and 4, F000 and
    // F003, are -1.
    list().SetTextMatrix(2, 3, "0");
    list().SetTextMatrix(4, 3, "-1");
    // A No answer leaves all six rows.
    ws.ui().answers.push_back(ui::vbNo);
    w->cmdDelete_Click();
    EXPECT_EQ(ws.Count(table()), 6);

    answerYes();
    w->cmdDelete_Click();
    // After Yes, 6 - 2 = 4 rows remain, with F000 and F003 gone.
    EXPECT_EQ(ws.Count(table()), 4);
    EXPECT_EQ(ws.Scalar("SELECT COUNT(*) FROM " + table() + " WHERE CODICE IN ('F000', 'F003')").toInt(), 0);
    ASSERT_EQ(ws.ui().messages.size(), 2u); // the two questions, nothing after
    EXPECT_EQ(ws.ui().messages[1].prompt, "ATTENZIONE: Si è veramente sicuri di volere eliminare i dati selezionati ?");
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbYesNo);
    // The list is rebuilt on AAA with F001 and F002 left: the header plus two rows, with empty
    // ticks again.
    EXPECT_EQ(list().Rows(), statistical() ? 3 : 3); // rebuilt: the first producer again, unticked
    EXPECT_EQ(column(3), QStringList({"", ""}));
    EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);

    // Every family of a producer: the producer leaves the tree.
    choose("BBB - BBB");
    // Ticking and deleting both BBB families removes BBB's node, so the tree falls to the header
    // plus AAA, 2 rows.
    w->cmdSelectAll_Click();
    answerYes();
    w->cmdDelete_Click();
    EXPECT_EQ(ws.Count(table()), 2);
    EXPECT_EQ(treeRowOf("BBB - BBB"), -1);
    EXPECT_EQ(tree().Rows(), 2);
}

// The rebuild lists the first producer's families, while the statistical
// window's current tree row stays on the root: the caption over the list
// names the producer listed, never "PRODUTTORE".
TEST_P(FamilyWindow, AfterADeletionTheCaptionNamesTheListedProducer)
{
    // ELV has a producer row with a name and LUM has none. The caption after the rebuild must show
    // "Elvantra - ELV", the listed producer, not the root row.
    producer("ELV", "Elvantra");
    families("ELV", 2);
    families("LUM", 3, "L");
    open();
    choose("LUM - LUM");
    ASSERT_EQ(w->lblDir->text(), " LUM - LUM");
    list().SetTextMatrix(1, 3, "-1");
    answerYes();
    w->cmdDelete_Click();
    // LUM's 3 minus the ticked 1 leaves 2, and with ELV's 2 that makes 4.
    ASSERT_EQ(ws.Count(table()), 4);
    EXPECT_EQ(column(1), QStringList({"F000", "F001"}));
    EXPECT_EQ(w->lblDir->text(), " Elvantra - ELV");
}

TEST_P(FamilyWindow, NothingTickedIsSaidAndNothingChanges)
{
    families("AAA", 2);
    families("BBB", 2, "B");
    open();
    choose("BBB - BBB");
    // Only an explicit 0 on row 1 and an empty tick on row 2 remain, so nothing counts as ticked.
    list().SetTextMatrix(1, 3, "0");
    w->cmdDelete_Click();
    EXPECT_EQ(ws.ui().prompts(), QStringList{NothingTickedMessage()});
    EXPECT_EQ(tree().RowSel(), treeRowOf("BBB - BBB")) << "not rebuilt";
    EXPECT_EQ(column(1), QStringList({"B000", "B001"}));
    EXPECT_EQ(ws.Count(table()), 4);
    EXPECT_TRUE(ws.ui().screenPointers.empty());
}

// Keys that a joined text would confuse: a "|" inside a value, and Null
// beside an empty text. Each ticked family goes, exactly, and the family
// that looks the same or would split the same stays.
TEST_P(FamilyWindow, AwkwardKeysDeleteExactlyTheirOwnFamilies)
{
    // A default QVariant is Null, which differs from the empty string.
    const QVariant null;
    // Each ticked pair has an unticked look-alike. They match once Null becomes empty text, or
    // once brand and code are joined with |: A|B with C|D and A with B|C|D both give A|B|C|D.
    const std::vector<std::pair<QVariantList, bool>> rows = {
        {{null, "F1"}, true},    {{"", "F1"}, false},     // a Null brand, and an empty one
        {{"A|B", "C|D"}, true},  {{"A", "B|C|D"}, false}, // the same text once joined
        {{"AB", null}, true},    {{"AB", ""}, false},     // a Null code, and an empty one
        {{"|", "|"}, true},      {{"", "|||"}, false},
    };
    for (const auto& [values, ticked] : rows)
        ws.Exec("INSERT INTO " + table() + " VALUES ('AAA', ?, ?, 'Famiglia')", {values[0], values[1]});
    open();
    choose("AAA - AAA");
    ASSERT_EQ(list().Rows(), int(rows.size()) + 1);
    for (int r = 1; r < list().Rows(); ++r) {
        const auto key = families::FamilyRowKey::OfRow(list(), r);
        ASSERT_TRUE(key.has_value());
        // Ticks a list row only when its key matches a ticked pair exactly, Null-ness included, so
        // the look-alikes stay unticked.
        for (const auto& [values, ticked] : rows)
            if (ticked && key->MARCA_PRODUTTORE.isNull() == values[0].isNull() && key->CODICE.isNull() == values[1].isNull()
                && key->MARCA_PRODUTTORE.toString() == values[0].toString() && key->CODICE.toString() == values[1].toString())
                list().SetTextMatrix(r, 3, "-1");
    }
    answerYes();
    // Clicks the real button, so the deletion runs through the handler connected to it, as a
    // user's click does.
    w->cmdDelete->click();
    EXPECT_EQ(ws.ui().prompts(), QStringList{kQuestion}) << "no message after the deletion";
    const auto left = ws.Rows("SELECT MARCA_PRODUTTORE, CODICE FROM " + table());
    // Of eight rows, four were ticked: four remain, and each untouched pair appears exactly once.
    ASSERT_EQ(left.size(), 4u);
    for (const auto& [values, ticked] : rows) {
        int found = 0;
        for (const auto& r : left)
            found += r[0].isNull() == values[0].isNull() && r[1].isNull() == values[1].isNull()
                     && r[0].toString() == values[0].toString() && r[1].toString() == values[1].toString();
        EXPECT_EQ(found, ticked ? 0 : 1) << values[0].toString().toStdString() << " / " << values[1].toString().toStdString();
    }
}

// A desk user with rights on the program's tables only, on a server that
// grants no one temporary tables, deletes families, a Null code among them.
TEST_P(FamilyWindow, ADeskUserWithRightsOnTheTablesOnlyDeletes)
{
    // The rows are inserted and the window opened as owner. Only the delete click runs after
    // AsDesk, and AsOwner comes back before the checks.
    DeskUser desk(ws);
    const QVariant null;
    const std::vector<std::pair<QVariantList, bool>> rows = {
        {{"AAA", "F1"}, true}, {{"AAA", null}, true}, {{"", "F2"}, true}, {{"AAA", "F3"}, false}};
    for (const auto& [values, ticked] : rows)
        ws.Exec("INSERT INTO " + table() + " VALUES ('AAA', ?, ?, 'Famiglia')", {values[0], values[1]});
    open();
    ASSERT_EQ(list().Rows(), int(rows.size()) + 1);
    // Ticks every row except F3, including the Null code and the empty brand.
    for (int r = 1; r < list().Rows(); ++r)
        if (list().TextMatrix(r, 1) != "F3")
            list().SetTextMatrix(r, 3, "-1");
    desk.AsDesk();
    answerYes();
    w->cmdDelete->click();
    desk.AsOwner();
    EXPECT_EQ(ws.ui().prompts(), QStringList{kQuestion}) << "no message after the deletion";
    EXPECT_EQ(ws.Rows("SELECT CODICE FROM " + table()), std::vector<QVariantList>({{"F3"}}));
}

TEST_P(FamilyWindow, FamiliesReloadedElsewhereSinceTheyWereListedAreNotDeleted)
{
    families("AAA", 3);
    open();
    list().SetTextMatrix(1, 3, "-1");
    list().SetTextMatrix(2, 3, "-1");
    // Another desk loads the producer's families again, without F001.
    ws.Exec("DELETE FROM " + table() + " WHERE CODICE = 'F001'");
    answerYes();
    w->cmdDelete->click();
    // The deletion finds F001 gone and is cancelled. F000, also ticked, stays, so 3 - 1 = 2 rows
    // remain.
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    EXPECT_EQ(ws.ui().messages[1].prompt,
              QString::fromUtf8("Eliminazione annullata: 1 riga selezionata su 2 non è stata trovata nel database così "
                                "come è mostrata (modificata o eliminata nel frattempo). Nessun dato è stato eliminato: "
                                "aggiornare l'elenco e riprovare."));
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    EXPECT_EQ(ws.Count(table()), 2) << "F000 stays";
    EXPECT_EQ(column(3), QStringList({"-1", "-1", ""})) << "the list stays as it was";
}

// A family has no key of its own: two identical rows are twins. A ticked
// twin stands for one row, so it may not take its unticked twin with it, even
// when another ticked family went away meanwhile and the totals would agree.
TEST_P(FamilyWindow, AnUntickedTwinIsNeverDeletedWithItsTickedOne)
{
    // Two identical F1 rows, then F2 and F3: four rows, with no column that tells the twins apart.
    for (const char* code : {"F1", "F1", "F2", "F3"})
        ws.Exec("INSERT INTO " + table() + " VALUES ('AAA', 'AAA', ?, 'Famiglia')", {QString(code)});
    open();
    ASSERT_EQ(column(1), QStringList({"F1", "F1", "F2", "F3"}));
    // Ticks the first F1 twin and F2, then F2 is deleted from outside. F1 matches two rows and F2
    // none, so the totals agree at 2 = 2, yet the deletion is still refused.
    list().SetTextMatrix(1, 3, "-1");
    list().SetTextMatrix(3, 3, "-1");
    ws.Exec("DELETE FROM " + table() + " WHERE CODICE = 'F2'"); // another desk
    answerYes();
    w->cmdDelete->click();
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    EXPECT_EQ(ws.ui().messages[1].prompt,
              QString::fromUtf8("Eliminazione annullata: 1 riga selezionata corrisponde a 2 righe del database; 1 riga "
                                "selezionata su 2 non è stata trovata nel database così come è mostrata (modificata o "
                                "eliminata nel frattempo). Nessun dato è stato eliminato: aggiornare l'elenco e "
                                "riprovare."));
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    // Nothing was deleted: 4 rows minus F2, removed from outside, leaves 3.
    EXPECT_EQ(ws.Count(table()), 3);

    // Both twins ticked: both go, and only they.
    list().SetTextMatrix(2, 3, "-1");
    // Now both twins are ticked and F2's stale row is unticked: the two F1 rows go, and F3 is
    // left.
    list().SetTextMatrix(3, 3, "0");
    answerYes();
    w->cmdDelete->click();
    EXPECT_EQ(ws.ui().messages.size(), 3u) << "no message after the deletion";
    EXPECT_EQ(ws.Rows("SELECT CODICE FROM " + table()), std::vector<QVariantList>({{"F3"}}));
}

TEST_P(FamilyWindow, ADeletionIsAllOrNothing)
{
    families("AAA", 3);
    // A trigger on either engine raises an error when F002 is deleted. With all three rows ticked,
    // a count that stays at 3 shows that the other deletions were rolled back too.
    if (GetParam().engine == Engine::Sqlite) {
        ws.Exec("CREATE TRIGGER guard BEFORE DELETE ON " + table()
                + " WHEN OLD.CODICE = 'F002' BEGIN SELECT RAISE(ABORT, 'famiglia protetta'); END");
    } else {
        // PostgreSQL triggers call a function; RETURN OLD lets the deletion of other rows go ahead
        // in a BEFORE DELETE trigger.
        ws.Exec("CREATE FUNCTION guard() RETURNS trigger AS $$ BEGIN IF OLD.CODICE = 'F002' THEN "
                "RAISE EXCEPTION 'famiglia protetta'; END IF; RETURN OLD; END $$ LANGUAGE plpgsql");
        ws.Exec("CREATE TRIGGER guard BEFORE DELETE ON " + table() + " FOR EACH ROW EXECUTE FUNCTION guard()");
    }
    open();
    w->cmdSelectAll_Click();
    answerYes();
    w->cmdDelete->click(); // through the guard, as the user does
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    EXPECT_TRUE(ws.ui().messages[1].prompt.contains("famiglia protetta")) << ws.ui().messages[1].prompt.toStdString();
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);
    EXPECT_EQ(ws.Count(table()), 3);
}

// The connection breaks once the commit has gone: the families are gone, the
// window heard nothing and says so; the next click on the tree rebuilds.
TEST_P(FamilyWindow, ADeletionWhoseCommitWentUnansweredIsInDoubtAndTheNextClickRebuilds)
{
    if (GetParam().engine != Engine::Postgres)
        GTEST_SKIP() << "a commit goes unanswered over a server session only";
    families("AAA", 3);
    families("BBB", 1, "B");
    open();
    w->cmdSelectAll_Click();
    // From here the session runs through the proxy, which is set to drop the connection once the
    // commit has been sent.
    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    const PgHostScope through(proxy.host());
    proxy.CutAfterCommit();
    answerYes();
    w->cmdDelete->click();
    ASSERT_TRUE(proxy.HasCut());
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    const QString said = ws.ui().messages[1].prompt;
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("Non si sa se l'eliminazione sia stata eseguita:"))) << said.toStdString();
    EXPECT_FALSE(said.contains("nessun dato")) << said.toStdString();
    EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);
    // The three AAA families are gone and BBB's one is left: the server committed, though the
    // window got no answer.
    EXPECT_EQ(ws.Count(table()), 1) << "the server committed";
    EXPECT_EQ(list().Rows(), 4) << "the list as it was, until the next click";

    // The next tree click rebuilds: AAA is gone, the list shows BBB's one family, and no new
    // message appears.
    tree().Click();
    EXPECT_EQ(treeRowOf("AAA - AAA"), -1);
    EXPECT_EQ(column(0).size(), 1);
    EXPECT_EQ(ws.ui().messages.size(), 2u);
}

// A window that runs steps of the test inside its rebuild after a deletion:
// what happens to the database right after the commit (before the look is
// reset), or between the tree and the list.
template <typename Window>
class StepsInRebuild : public Window
{
public:
    // Runs once just before the base InitControls. std::exchange then clears it, so later rebuilds
    // run without it.
    std::function<void()> beforeLook;
    // Runs once after the base ShowFirstLevel, between the read of the tree and the read of the
    // list.
    std::function<void()> afterTree;
    void InitControls() override
    {
        // std::exchange clears the member before the call, so a step that causes another rebuild
        // does not run itself again.
        if (beforeLook)
            std::exchange(beforeLook, nullptr)();
        Window::InitControls();
    }
    void ShowFirstLevel() override
    {
        Window::ShowFirstLevel();
        if (afterTree)
            std::exchange(afterTree, nullptr)();
    }
};

// A deletion is committed before the tree and the list are read again:
// whichever read fails, the deletion is said first, then what could not be
// read, and no list is read for a producer the tree no longer shows; the next
// click on the tree reads them again.
TEST_P(FamilyWindow, ACommittedDeletionIsSaidBeforeWhatCouldNotBeReadAgain)
{
    struct Failure {
        const char* where;
        bool beforeLook; // else after the tree
        QString breaking, mending, reason;
    };
    // Renaming the whole table breaks the first read after the commit; renaming DESCRIZIONE breaks
    // only the list's read. Each case has its mending statement and a word the message must
    // contain.
    const Failure failures[] = {
        {"the first read after the commit", true, "ALTER TABLE " + table() + " RENAME TO ALTRA",
         "ALTER TABLE ALTRA RENAME TO " + table(), table()},
        {"the list's read", false, "ALTER TABLE " + table() + " RENAME COLUMN DESCRIZIONE TO DESCRIZIONE_ALTRA",
         "ALTER TABLE " + table() + " RENAME COLUMN DESCRIZIONE_ALTRA TO DESCRIZIONE", "descrizione"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.where);
        // Each round starts from three fresh AAA families and no messages.
        ws.Exec("DELETE FROM " + table());
        families("AAA", 3);
        ws.ui().messages.clear();
        std::function<void()>* step = nullptr;
        // Takes the address of the derived window's step member before the pointer moves into w;
        // step then points into the window that w owns.
        const auto make = [&](auto window) {
            step = f.beforeLook ? &window->beforeLook : &window->afterTree;
            w = std::move(window);
        };
        if (statistical())
            make(std::make_unique<StepsInRebuild<FrmFamStatisticheExplo>>());
        else
            make(std::make_unique<StepsInRebuild<FrmFamScontiExplo>>());
        w->resize(1000, 700);
        w->show();
        ASSERT_EQ(list().Rows(), 4);
        list().SetTextMatrix(2, 3, "-1");
        *step = [&] { ws.Exec(f.breaking); };
        answerYes();
        w->cmdDelete->click();
        // Mends the table before the checks, so the count and the later click read it normally.
        ws.Exec(f.mending);
        EXPECT_EQ(ws.Count(table()), 2) << "committed";
        ASSERT_EQ(ws.ui().messages.size(), 2u);
        const QString said = ws.ui().messages[1].prompt;
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(
            "L'eliminazione è stata eseguita, ma l'albero e l'elenco non sono stati ricaricati:\n\n")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(f.reason, Qt::CaseInsensitive)) << said.toStdString();
        EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
        // After the failed read there is only the header, an empty count label and the default
        // pointer.
        EXPECT_EQ(list().Rows(), 1);
        EXPECT_EQ(w->lblSelection->text(), "");
        EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);

        // A mouse-down and a click on row 1, as a user makes them, rebuild the list: F000 and
        // F002, since F001 was deleted.
        tree().userMouseDown(1, 0, grid::vbLeftButton, 0, 10, 10);
        tree().userClick();
        EXPECT_EQ(column(1), QStringList({"F000", "F002"}));
        EXPECT_EQ(ws.ui().messages.size(), 2u);
    }
}

// The same over a PostgreSQL session cut right after the commit was answered,
// or at any later statement of the rebuild: each a cut point of its own.
TEST_P(FamilyWindow, ADeletionIsSaidDoneWhicheverStatementAfterItsCommitMeetsACut)
{
    if (GetParam().engine != Engine::Postgres)
        GTEST_SKIP() << "a session cut after its commit is a server's";
    families("BBB", 1, "B");
    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    int cutPoints = 0;
    // Cuts at the nth send after the commit, for n from 1 upward, until a round meets no cut. At
    // least the tree's read and the list's must each be a cut point.
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE("cut at the send " + std::to_string(n) + " after the commit");
        // Each round adds three fresh AAA families; BBB's one family stays throughout.
        families("AAA", 3);
        ws.ui().messages.clear();
        open();
        ASSERT_EQ(tree().TextMatrix(tree().RowSel(), 0), "AAA - AAA");
        w->cmdSelectAll_Click();
        {
            // The scope ends with this block, so the tree click below is made after it.
            const PgHostScope through(proxy.host());
            proxy.CutAtSendAfterCommit(n);
            answerYes();
            w->cmdDelete->click();
        }
        // Each round commits, leaving only BBB's family.
        EXPECT_EQ(ws.Count(table()), 1) << "committed";
        if (!proxy.HasCut())
            break; // past the rebuild's last statement
        ++cutPoints;
        ASSERT_EQ(ws.ui().messages.size(), 2u) << ws.ui().messages.back().prompt.toStdString();
        const QString said = ws.ui().messages[1].prompt;
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(
            "L'eliminazione è stata eseguita, ma l'albero e l'elenco non sono stati ricaricati:\n\n")))
            << said.toStdString();
        EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);

        tree().Click();
        EXPECT_EQ(treeRowOf("AAA - AAA"), -1);
        EXPECT_GT(treeRowOf("BBB - BBB"), 0);
        EXPECT_EQ(column(1), QStringList({"B000"}));
        EXPECT_EQ(ws.ui().messages.size(), 2u);
    }
    EXPECT_GE(cutPoints, 2) << "the tree's read and the list's";
}

// A PostgreSQL session cut part-way through a result: the producers are read
// by Qt's driver, a producer's families with libpq.
TEST_P(FamilyWindow, AResultCutShortIsAFailedFill)
{
    if (GetParam().engine != Engine::Postgres)
        GTEST_SKIP() << "a PostgreSQL session only";
    families("AAA", 2);
    // 3000 BBB families make the result long enough for the proxy's 30000-byte cut to fall inside
    // it.
    families("BBB", 3000);
    open();
    {
        PgProxy proxy;
        ASSERT_TRUE(proxy.IsValid());
        const PgHostScope through(proxy.host());
        proxy.CutAfterServerBytes(30000);
        choose("BBB - BBB");
        EXPECT_TRUE(proxy.HasCut());
        ASSERT_EQ(ws.ui().messages.size(), 1u);
        // The cut fill reports once, naming BBB, and leaves only the header and an empty count
        // label.
        EXPECT_TRUE(ws.ui().messages[0].prompt.startsWith("Impossibile leggere le famiglie del produttore BBB"));
        EXPECT_EQ(list().Rows(), 1);
        EXPECT_EQ(w->lblSelection->text(), "");
    }

    // Codes of three lower-case letters, g written in base 26, give 3000 distinct producers, so
    // the tree's read at load runs past the 20000-byte cut.
    ws.Exec("INSERT INTO " + table() + " SELECT chr(97 + g / 676 % 26) || chr(97 + g / 26 % 26) || chr(97 + g % 26), "
            "'X', 'F', 'D' FROM generate_series(0, 2999) AS g");
    // Destroys the window before the new proxy scope, so the next open makes a fresh load through
    // it.
    w.reset();
    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    const PgHostScope through(proxy.host());
    proxy.CutAfterServerBytes(20000);
    // The failure during the load leaves the constructor as an ado::Error.
    EXPECT_THROW(open(), ado::Error) << "a failed load, which the main window reports";
    EXPECT_TRUE(proxy.HasCut());
}

// ---------------------------------------------------------------- popup

TEST_P(FamilyWindow, PopupOnTheRightButtonOverAProducerOnly)
{
    families("AAA", 2);
    open();
    // Cleared so that the check below shows whether the popup set it.
    SelectedStatFamily.clear();
    // Reports whether the hidden window's menu is showing, and hides it again so each check starts
    // with it closed.
    auto menuShown = [] {
        auto* hidden = windows::Find<FrmNascostaExplStatistiche>("FrmNascostaExplStatistiche");
        const bool shown = hidden && hidden->PubblicaBase->isVisible();
        if (shown)
            hidden->PubblicaBase->hide();
        return shown;
    };
    // Registered as top-level, so Load gives it no MDI frame.
    windows::Register("FrmNascostaExplStatistiche", [] { return new FrmNascostaExplStatistiche; }, windows::Kind::TopLevel);
    tree().SetRow(0);
    tree().SetRowSel(0);
    // A right click on the header row shows no menu.
    w->ShowFamilyPopupMenu(grid::vbRightButton, 0, 0, 0);
    EXPECT_FALSE(menuShown());
    choose("AAA - AAA");
    w->ShowFamilyPopupMenu(grid::vbLeftButton, 0, 0, 0);
    EXPECT_FALSE(menuShown());
    w->ShowFamilyPopupMenu(grid::vbRightButton, 0, 0, 0);
    // Only the statistical window shows the menu, and only it records the chosen node in
    // SelectedStatFamily.
    EXPECT_EQ(menuShown(), statistical());
    EXPECT_EQ(SelectedStatFamily, statistical() ? "AAA - AAA" : "");
    windows::ResetRegistry();
}

// ---------------------------------------------------------------- layout

TEST_P(FamilyWindow, LayoutFormulasAndTheSplitter)
{
    families("AAA", 2);
    open();
    w->resize(800, 600); // 12000 x 9000 twips
    const int L = ui::twips::Left(w->fgTree);
    const int W = ui::twips::Width(w->fgTree);
    // m is the list's inset inside the label area: the list starts 30 twips right of lblDir and is
    // 2 × 30 = 60 twips narrower.
    const int m = 30;
    // L is 50 twips; it is the tree's left and top margin and also the splitter's width.
    EXPECT_EQ(L, 50);
    EXPECT_EQ(ui::twips::Top(w->fgTree), L);
    EXPECT_EQ(ui::twips::Height(w->fgTree), 9000 - 2 * L);
    EXPECT_EQ(ui::twips::Left(w->lblDir), 2 * L + W);
    EXPECT_EQ(ui::twips::Width(w->lblDir), 12000 - W - 3 * L);
    EXPECT_EQ(ui::twips::Height(w->lblDir), 9000 - 2 * L - (395 + 200));
    EXPECT_EQ(ui::twips::Left(w->fgList), 2 * L + W + m);
    EXPECT_EQ(ui::twips::Top(w->fgList), L + 600);
    EXPECT_EQ(ui::twips::Width(w->fgList), 12000 - W - 3 * L - 2 * m);
    // The buttons run right to left from 12000 - 1445 in steps of 1445: cmdDelete at 10555, then
    // 9110, 7665, 6220, and cmdExcel at 4775.
    int left = 12000 - 1445;
    for (QPushButton* b : {w->cmdDelete, w->cmdSelectAll, w->cmdDeselectAll, w->cmdImport, w->cmdExcel}) {
        EXPECT_EQ(ui::twips::Left(b), left) << b->objectName().toStdString();
        EXPECT_EQ(ui::twips::Top(b), L + ui::twips::Height(w->lblDir) + 100);
        left -= 1445;
    }
    EXPECT_EQ(ui::twips::Left(w->picDrag), L + W);
    EXPECT_EQ(ui::twips::Width(w->picDrag), L);
    EXPECT_EQ(ui::twips::Height(w->picDrag), 9000);
    EXPECT_EQ(ui::twips::Top(w->lblSelection), L + 600 - 315);

    // A drop on the list 600 twips in: the tree widens by as much.
    const int listWidth = ui::twips::Width(w->fgList);
    // The drop lands 600 twips into the list, so the tree grows by L + 600 = 650 and the list
    // shrinks by as much; the buttons stay anchored to the right.
    w->fgList_DragDrop(nullptr, 600, 0);
    EXPECT_EQ(ui::twips::Width(w->fgTree), L + W + 600);
    EXPECT_EQ(ui::twips::Width(w->fgList), listWidth - L - 600);
    EXPECT_EQ(ui::twips::Left(w->cmdDelete), 12000 - 1445);

    // Made small, the window stops where the buttons still stand in one row
    // right of the tree, over a few list rows.
    w->fgTree_DragDrop(nullptr, float(W), 0);
    // Asked for 100 × 30 pixels, the window stops at its minimum size.
    w->resize(100, 30);
    EXPECT_EQ(w->size(), w->minimumSize());
    // cmdExcel, the leftmost button, still starts right of the tree and its two margins.
    EXPECT_GT(ui::twips::Left(w->cmdExcel), L + W + L);
    EXPECT_GE(ui::twips::Height(w->fgList), 1200);
    for (QWidget* c : std::initializer_list<QWidget*>{w->fgTree, w->fgList, w->cmdExcel, w->cmdDelete})
        EXPECT_TRUE(w->rect().contains(c->geometry())) << c->objectName().toStdString();
}

TEST_P(FamilyWindow, TheLookupOfTheStatisticalLayoutCostsNothingVisible)
{
    families("AAA", 3);
    open();
    // A list selection followed by three resizes runs the statistical layout lookup, which must
    // show no message.
    list().Select(1, 0, 2, 3);
    ASSERT_GT(list().SelectedRows(), 0);
    for (int i = 0; i < 3; ++i)
        w->resize(900 + i, 650);
    EXPECT_TRUE(ws.ui().messages.empty());
}

// The look-up gives up on a database only once its article table answers
// without the column; a table it could not read is read again next time.
TEST_P(FamilyWindow, TheArticleLookupGivesUpOnlyOnATableWithoutItsColumn)
{
    // Starts true, so that the false after the second lookup comes from the lookup itself.
    bool found = true;
    // With ARTICOLI_TEMP renamed away, the lookup returns false. With the table back, it returns
    // true and sets found to false.
    ws.Exec("ALTER TABLE ARTICOLI_TEMP RENAME TO ARTICOLI_ALTROVE");
    EXPECT_FALSE(families::FamilyQueries::LookupArticleDescription("DESCRIZIONE", found));
    ws.Exec("ALTER TABLE ARTICOLI_ALTROVE RENAME TO ARTICOLI_TEMP");
    ws.Exec("ALTER TABLE ARTICOLI_TEMP ADD COLUMN Field3 VARCHAR(50)");
    EXPECT_TRUE(families::FamilyQueries::LookupArticleDescription("DESCRIZIONE", found));
    EXPECT_FALSE(found);
}

// Runs each test once per Cases() entry, named by CaseName.
INSTANTIATE_TEST_SUITE_P(Families, FamilyWindow, ::testing::ValuesIn(Cases()), CaseName);

} // namespace
