/*
 * Tests the main window Main. It covers the menus, toolbar and icons built at start, the settings
 * read from the ini file, and the three menu entries that empty database tables. It also covers
 * the entries that start sibling programs and the openers that show child windows in the MDI area.
 * Each test builds a Workspace, holding the settings file, image folder, database and faked
 * message boxes, then constructs Main, which reads its settings while being built. MainClears runs
 * once per engine from Engines(), and windows::Register lets a test supply the factory behind a
 * child window's name.
 */
#include "shell/Globals.h"
#include "shell/Main.h"
#include "shell/Windows.h"
#include "support/PgProxy.h"
#include "support/Workspace.h"
#include "testkit/ExchangeFileBuilder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QThread>

#include <gtest/gtest.h>

using namespace vqtest;

namespace {

TEST(MainWindow, MenusAndToolbarAsDesigned)
{
    Workspace ws;
    Main main;
    EXPECT_EQ(main.windowTitle(), "Import Files");
    EXPECT_EQ(main.MenuCaptions(), QStringList({"Importa", "Liste", "Opzioni", "&Esci"}));
    // These three import entries exist but are hidden.
    for (QAction* hidden : {main.ImSconti, main.ImStatistiche, main.ImPrezzi})
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(main.mnuImpListini->isVisible());
    EXPECT_EQ(main.mnuOptClearArt->text(), "Pulizia Tabella Articoli");
    EXPECT_EQ(main.mnuPopUpRemoveDetail->text(), "Rimuovi Dettagli");
    // Rimuovi Dettagli is the popup's default action.
    EXPECT_EQ(main.mnuPopUp->defaultAction(), main.mnuPopUpRemoveDetail);

    // Expected state of each toolbar button in order. Style 0 buttons must carry an icon, and
    // style 3 buttons have no tip and are not checked for one. The options button is built but
    // hidden.
    struct Expected {
        const char* key;
        int style;
        const char* tip;
        bool visible;
    } expected[] = {
        {"btn_4", 0, "Importazione Listini", true}, {"btn_3", 3, "", true},
        {"btn_0", 0, "Famiglie di sconti", true},   {"btn_1", 0, "Famiglie Statistiche", true},
        {"btn_2", 0, "Articoli", true},             {"btn_7", 3, "", true},
        {"btn_8", 0, "Opzioni", false},
    };
    ASSERT_EQ(main.Toolbar1->Count(), 7);
    // ButtonAt counts from 1, so expected is indexed by i - 1.
    for (int i = 1; i <= 7; ++i) {
        const auto& b = main.Toolbar1->ButtonAt(i);
        const Expected& e = expected[i - 1];
        EXPECT_EQ(b.Key, e.key);
        EXPECT_EQ(b.Style, e.style);
        EXPECT_EQ(b.ToolTipText, e.tip);
        // Description must equal the tooltip text on every button.
        EXPECT_EQ(b.Description, e.tip);
        EXPECT_EQ(b.Visible, e.visible) << e.key;
        if (e.style == 0)
            EXPECT_FALSE(b.action->icon().isNull()) << e.key;
    }
    // Five images in the list, the first keyed imm_import.
    EXPECT_EQ(main.ImageList1.Count(), 5);
    EXPECT_EQ(main.ImageList1.Key(0), "imm_import");
    EXPECT_TRUE(main.Toolbar1->Flat());
    EXPECT_TRUE(ws.ui().messages.empty());
}

TEST(MainWindow, StartsWithoutIconsOrSettingsFile)
{
    Workspace ws;
    // With the settings file gone, two messages follow: the first names the settings file, the
    // second the current folder, where the icons are then looked for. All seven buttons are still
    // built, without icons, and DbFolder stays empty.
    QFile::remove(ws.iniPath());
    Main main;
    // Without settings the icons are looked for in the current folder.
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    EXPECT_TRUE(ws.ui().messages[0].prompt.contains(ws.iniPath()));
    EXPECT_TRUE(ws.ui().messages[1].prompt.contains(QDir::currentPath()));
    EXPECT_EQ(main.Toolbar1->Count(), 7);
    EXPECT_TRUE(main.Toolbar1->Find("btn_4")->action->icon().isNull());
    EXPECT_EQ(DbFolder, "");
}

TEST(MainWindow, MissingIconsAreNamedOnceWithTheirFolderAndTheProgramGoesOn)
{
    {
        Workspace ws;
        // Two icons removed: one exclamation message lists both, one per line, after the absolute
        // image folder and the PATHIMG setting. btn_4 loses its icon while btn_0 keeps its own, so
        // only the missing files affect their buttons.
        QFile::remove(ws.imageFolder() + "export txt.ico");
        QFile::remove(ws.imageFolder() + "setting.ico");
        Main main;
        ASSERT_EQ(ws.ui().messages.size(), 1u);
        EXPECT_EQ(ws.ui().messages[0].prompt,
                  QString("Icone della barra degli strumenti non trovate nella cartella \"%1\" (impostazione PATHIMG):\n"
                          "export txt.ico\nsetting.ico\n\nI pulsanti restano senza immagine.")
                      .arg(QDir(ws.imageFolder()).absolutePath()));
        EXPECT_EQ(ws.ui().messages[0].style, ui::vbExclamation);
        EXPECT_TRUE(main.Toolbar1->Find("btn_4")->action->icon().isNull());
        EXPECT_FALSE(main.Toolbar1->Find("btn_0")->action->icon().isNull());
        EXPECT_EQ(main.Toolbar1->Count(), 7);
    }
    // An icon that is there but is no picture is named with the reason.
    Workspace ws;
    // A file that is there but holds text instead of a picture gives a different message, which
    // names the full path.
    testkit::WriteFile(ws.imageFolder() + "bondasset.ico", "non è un'icona");
    Main main;
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_TRUE(ws.ui().messages[0].prompt.startsWith("Icone della barra degli strumenti non leggibili:\n"));
    EXPECT_TRUE(ws.ui().messages[0].prompt.contains(ws.imageFolder() + "bondasset.ico"));
}

TEST(MainWindow, ViewModeSettingReadAtStart)
{
    // VIS text and the view mode it must give. A whole number is read even with spaces around it,
    // while empty text, a word or a decimal gives 0.
    const std::pair<const char*, int> cases[] = {{"1", 1}, {"0", 0}, {"2", 2}, {"", 0}, {"uno", 0}, {"1.5", 0}, {" 1 ", 1}};
    for (const auto& [text, expected] : cases) {
        Workspace ws(Engine::Sqlite, false);
        ws.WriteIni({{"VIS", text}});
        // Reset to -1 so each case sees the value this Main set, not one left by the case before.
        FamilyViewMode = -1;
        Main main;
        EXPECT_EQ(FamilyViewMode, expected) << text;
    }
}

class MainClears : public ::testing::TestWithParam<Engine>
{
protected:
    Workspace ws{GetParam()};

    // One row in each of the four tables the clear entries act on.
    void fill()
    {
        ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, LISTINO) VALUES ('ABC', 'LISTINO QUIRA')");
        ws.Exec("INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO) VALUES (1, 'ABC')");
        ws.Exec("INSERT INTO FAM_SCONTI VALUES ('ABC','AB1','F1','Uno')");
        ws.Exec("INSERT INTO FAM_STATISTICHE VALUES ('ABC','AB1','F1','Uno')");
    }
};

TEST_P(MainClears, YesEmptiesOnlyItsTablesAndNoChangesNothing)
{
    fill();
    Main main;
    struct Case {
        QAction* action;
        std::vector<const char*> emptied;
        const char* questionStart;
    } cases[] = {
        {main.mnuOptClearFamSconto, {"FAM_SCONTI"}, "ATTENZIONE: Si è veramente sicuri di volere eliminare tutti i dati relativi alle famiglie di sconto ?"},
        {main.mnuOptClearFamStat, {"FAM_STATISTICHE"}, "ATTENZIONE: Si è veramente sicuri di volere eliminare tutti i dati relativi alle famiglie statistiche ?"},
        {main.mnuOptClearArt, {"ARTICOLI_TEMP", "ARTICOLI_TEMP_TES"}, "ATTENZIONE: Si è veramente sicuri di volere eliminare tutti i dati relativi agli articoli ?"},
    };
    const std::vector<const char*> tables = {"FAM_SCONTI", "FAM_STATISTICHE", "ARTICOLI_TEMP", "ARTICOLI_TEMP_TES"};
    // Each case restarts from one row per table, so a count of 0 shows exactly which tables the
    // entry emptied.
    for (Case& c : cases) {
        ws.Exec("DELETE FROM FAM_SCONTI");
        ws.Exec("DELETE FROM FAM_STATISTICHE");
        ws.Exec("DELETE FROM ARTICOLI_TEMP");
        ws.Exec("DELETE FROM ARTICOLI_TEMP_TES");
        fill();
        ws.ui().messages.clear();
        // Answering No: exactly one yes/no question, and no table is touched.
        ws.ui().answers = {ui::vbNo};
        c.action->trigger();
        ASSERT_EQ(ws.ui().messages.size(), 1u);
        EXPECT_EQ(ws.ui().messages[0].prompt, QString::fromUtf8(c.questionStart));
        EXPECT_EQ(ws.ui().messages[0].style, ui::vbYesNo);
        for (const char* t : tables)
            EXPECT_EQ(ws.Count(t), 1) << t;

        ws.ui().messages.clear();
        ws.ui().answers = {ui::vbYes};
        c.action->trigger();
        // After Yes, the question and then an information message. Only the entry's own tables are
        // empty, and the articles entry empties both article tables.
        ASSERT_EQ(ws.ui().messages.size(), 2u);
        EXPECT_EQ(ws.ui().messages[1].prompt, "Operazione terminata con successo");
        EXPECT_EQ(ws.ui().messages[1].style, ui::vbInformation);
        for (const char* t : tables) {
            const bool emptied = std::find_if(c.emptied.begin(), c.emptied.end(),
                                              [&](const char* e) { return QString(e) == t; }) != c.emptied.end();
            EXPECT_EQ(ws.Count(t), emptied ? 0 : 1) << t;
        }
    }
}

TEST_P(MainClears, ArticleClearIsAllOrNothing)
{
    fill();
    // The second deletion fails: the first must not stay done.
    if (GetParam() == Engine::Sqlite)
        ws.Exec("CREATE TRIGGER keep_headers BEFORE DELETE ON ARTICOLI_TEMP_TES BEGIN SELECT RAISE(ABORT, 'intestazioni protette'); END");
    else {
        ws.Exec("CREATE FUNCTION keep_headers() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'intestazioni protette'; END $$ LANGUAGE plpgsql");
        ws.Exec("CREATE TRIGGER keep_headers BEFORE DELETE ON ARTICOLI_TEMP_TES FOR EACH ROW EXECUTE FUNCTION keep_headers()");
    }
    Main main;
    ws.ui().answers = {ui::vbYes};
    main.mnuOptClearArt->trigger();
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 1);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 1);
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    EXPECT_TRUE(ws.ui().messages[1].prompt.contains("intestazioni protette"));
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
}

TEST_P(MainClears, DatabaseThatCannotOpenIsReportedAndTheProgramGoesOn)
{
    // The settings point at a database file that does not exist, and LoadGlobals rereads them
    // before Main is built. ACCESS is written for SQLite and SQL for the other engine.
    ws.WriteIni({{"NOMEDB", "missing.sqlite"}, {"Connection", GetParam() == Engine::Sqlite ? "ACCESS" : "SQL"}});
    ws.LoadGlobals();
    Main main;
    ws.ui().answers = {ui::vbYes};
    main.mnuOptClearFamSconto->trigger();
    // The question, then one critical message naming the missing database, and the test keeps
    // running.
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    EXPECT_TRUE(ws.ui().messages[1].prompt.contains("missing")) << ws.ui().messages[1].prompt.toStdString();
}

// A clear whose commit the server refused deleted nothing and says so; one
// whose commit went unanswered may have emptied the table, and never says
// that nothing was deleted.
TEST_P(MainClears, AFailedCommitSaysNothingWasDeletedAndAnUnansweredOneSaysItIsNotKnown)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "a commit is refused at its end, or goes unanswered, on a server only";
    fill();
    ws.Exec("CREATE FUNCTION keep_families() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'famiglie protette'; END $$ "
            "LANGUAGE plpgsql");
    // A deferred constraint trigger lets the DELETE itself succeed and raises only at COMMIT, so
    // the server refuses the commit.
    ws.Exec("CREATE CONSTRAINT TRIGGER keep_families AFTER DELETE ON FAM_SCONTI DEFERRABLE INITIALLY DEFERRED "
            "FOR EACH ROW EXECUTE FUNCTION keep_families()");
    Main main;
    ws.ui().answers = {ui::vbYes};
    main.mnuOptClearFamSconto->trigger();
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    QString said = ws.ui().messages[1].prompt;
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("Pulizia non eseguita; nessun dato è stato eliminato:"))) << said.toStdString();
    EXPECT_TRUE(said.contains("famiglie protette")) << said.toStdString();
    // The refused commit rolled back the delete, so the row is still there.
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 1);

    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    // From here on connections go through the proxy's host. CutAfterCommit lets the COMMIT reach
    // the server but drops the answer.
    const PgHostScope through(proxy.host());
    proxy.CutAfterCommit();
    ws.ui().messages.clear();
    ws.ui().answers = {ui::vbYes};
    main.mnuOptClearFamStat->trigger();
    ASSERT_TRUE(proxy.HasCut());
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    said = ws.ui().messages[1].prompt;
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("Non si sa se la pulizia sia stata eseguita:"))) << said.toStdString();
    EXPECT_FALSE(said.contains("nessun dato")) << said.toStdString();
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    // The workspace's own count shows the table empty, so the clear did happen although the
    // program could not know it.
    EXPECT_EQ(ws.Count("FAM_STATISTICHE"), 0) << "the server committed";
}

// EngineName turns each engine into the suite's name suffix.
INSTANTIATE_TEST_SUITE_P(Engines, MainClears, ::testing::ValuesIn(Engines()), EngineName);

TEST(MainWindow, SiblingProgramsStartDetachedFromTheProgramFolder)
{
    Workspace ws(Engine::Sqlite, false);
    const QString marker = ws.root() + "/started.txt";
    const QString script = ws.root() + "/Brunvik.exe";
    // A shell script under the sibling program's name writes the number of arguments it got into
    // the marker file.
    testkit::WriteFile(script, QStringLiteral("#!/bin/sh\necho \"$#\" > '%1'\n").arg(marker).toUtf8());
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    // With startForReal the program really runs, as the marker file shows, and it is still
    // recorded in startedPrograms.
    ws.ui().startForReal = true;
    Main main;
    main.mnuOptLoadListini->trigger();
    EXPECT_EQ(ws.ui().startedPrograms, QStringList({script}));
    QElapsedTimer t;
    t.start();
    // The program runs detached, so the test polls for the marker for up to ten seconds.
    while (!QFile::exists(marker) && t.elapsed() < 10000)
        QThread::msleep(20);
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed(), "0"); // no arguments

    // Arvedo.exe is missing: a message naming it, and the program goes on.
    main.mnuOptUpdateListini->trigger();
    // The other entry looks for Arvedo.exe in the same folder; it is absent, so one critical
    // message gives its full path.
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_TRUE(ws.ui().messages[0].prompt.contains(ws.root() + "/Arvedo.exe"));
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
}

// A child window standing in for an explorer or the import window.
class FakeChild : public QWidget
{
public:
    // Sets the global NoDataFlag as an explorer with nothing to show would. The test later makes
    // it true for the discount explorer, which the opener must then close.
    explicit FakeChild(bool empty)
    {
        NoDataFlag = empty;
    }
};

TEST(MainWindow, OpenersKeepOneChildAndUnpressTheButtons)
{
    Workspace ws(Engine::Sqlite, false);
    Main main;
    bool scontiEmpty = false;
    // scontiEmpty is captured by reference, so changing it later changes what the next discount
    // explorer reports.
    windows::Register("FrmFamScontiExplo", [&] { return new FakeChild(scontiEmpty); });
    windows::Register("FrmFamStatisticheExplo", [] { return new FakeChild(false); });
    windows::Register("FrmPrezziExplo", [] { return new FakeChild(false); });
    // The import window's factory sets NoDataFlag to false itself.
    windows::Register("frmImport", [] { NoDataFlag = false; return new QWidget; });

    // Each opener shows its window maximized and closes the one shown before, so the MDI area
    // holds at most one child.
    main.Toolbar1->Click("btn_1");
    EXPECT_NE(windows::Find("FrmFamStatisticheExplo"), nullptr);
    EXPECT_TRUE(windows::WindowState("FrmFamStatisticheExplo") & Qt::WindowMaximized);

    main.Toolbar1->Click("btn_0");
    EXPECT_EQ(windows::Find("FrmFamStatisticheExplo"), nullptr);
    ASSERT_NE(windows::Find("FrmFamScontiExplo"), nullptr);
    EXPECT_EQ(main.MdiArea->subWindowList().size(), 1);

    main.Toolbar1->Click("btn_4");
    EXPECT_EQ(windows::Find("FrmFamScontiExplo"), nullptr);
    ASSERT_NE(windows::Find("frmImport"), nullptr);
    EXPECT_TRUE(windows::WindowState("frmImport") & Qt::WindowMaximized);

    // An explorer with nothing to show closes again, and the import window
    // it replaced is gone too.
    scontiEmpty = true;
    // This explorer reports no data, so it is closed, and the import window it replaced is gone as
    // well, leaving the MDI area empty.
    main.VisSconti->trigger();
    EXPECT_EQ(windows::Find("FrmFamScontiExplo"), nullptr);
    EXPECT_EQ(windows::Find("frmImport"), nullptr);
    EXPECT_TRUE(main.MdiArea->subWindowList().isEmpty());

    // Value 0 on every button: after all the openers, no toolbar button stays pressed.
    for (int i = 1; i <= main.Toolbar1->Count(); ++i)
        EXPECT_EQ(main.Toolbar1->Value(main.Toolbar1->ButtonAt(i)), 0);
}

TEST(MainWindow, ExitUnloadsEveryWindow)
{
    Workspace ws(Engine::Sqlite, false);
    Main main;
    windows::Register("frmImport", [] { return new QWidget; });
    main.mnuImpListini->trigger();
    ASSERT_NE(windows::Find("frmImport"), nullptr);
    // mnuExit closes every child window, frmImport included.
    main.mnuExit->trigger();
    EXPECT_EQ(windows::Find("frmImport"), nullptr);
}

} // namespace
