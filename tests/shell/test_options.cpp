/*
 * Tests the options dialog that the main window opens, and the hidden windows that carry the
 * import and publish menus. The Options fixture uses a SQLite workspace, and storedVis reads back
 * what the settings file really holds. Each fixture clears the window registry in TearDown, so a
 * window found by name belongs to the running test. HiddenImportMenu runs once for each engine.
 * Each of its tests writes import files, loads the import window, ticks one file in its discount
 * list, then loads a menu window and runs its import. It then checks the table counts and the
 * prompts shown, in order. The last test sends the server session through PgProxy and cuts it just
 * after COMMIT.
 */
#include "import/ImportWindowRegistration.h"
#include "import/frmImport.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ini/ProfileFile.h"
#include "platform/ui/Twips.h"
#include "shell/Globals.h"
#include "shell/HiddenMenuWindows.h"
#include "shell/Main.h"
#include "shell/ShellWindows.h"
#include "shell/Windows.h"
#include "shell/frmOptions.h"
#include "support/PgProxy.h"
#include "support/Workspace.h"
#include "testkit/ExchangeFileBuilder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace vqtest;

namespace {

// Reads the settings file itself as Latin-1 text and returns what follows the first "VIS=" up to
// the line end: "VIS=1\r\n" gives "1", and a file without the key gives an empty string.
QString storedVis(Workspace& ws)
{
    QFile f(ws.iniPath());
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromLatin1(f.readAll());
    const qsizetype at = text.indexOf("VIS=");
    return at < 0 ? QString() : text.mid(at + 4).section(QRegularExpression("[\r\n]"), 0, 0);
}

class Options : public ::testing::Test
{
protected:
    Workspace ws{Engine::Sqlite, false};

    // Opens the dialog the way the menu item does, then looks it up by its registry name; the
    // tests treat a null result as no dialog open.
    frmOptions* open(Main& main)
    {
        main.mnuOptViewProd_Click();
        return windows::Find<frmOptions>("frmOptions");
    }
    // Resetting the registry after each test keeps a dialog that is still open, as in the
    // failed-write test, from being found by a later test.
    void TearDown() override { windows::ResetRegistry(); }
};

TEST_F(Options, DialogAsDesignedOpensOnTheStoredChoice)
{
    // The stored 2 still opens the dialog with optGrMerc checked, and Apply below stores 1 for
    // that same choice.
    ws.WriteIni({{"VIS", "2"}});
    Main main;
    frmOptions* d = open(main);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Opzioni");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->parentWidget(), nullptr); // not a child of the main window
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The width is designed in twips and is checked after conversion to pixels; the left of
    // cmdExit is read back in twips.
    EXPECT_EQ(d->width(), ui::twips::toPixelsX(4740));
    EXPECT_EQ(d->Frame1->title(), "Visualizzazione Prodotti");
    EXPECT_EQ(d->optFamStat->text(), "Famiglia Sconto");
    EXPECT_EQ(d->optGrMerc->text(), "Famiglie Statistiche");
    EXPECT_EQ(d->cmdApply->text(), "&Applica");
    EXPECT_EQ(d->cmdExit->text(), "&Esci");
    EXPECT_EQ(ui::twips::Left(d->cmdExit), 3240);
    EXPECT_TRUE(d->optGrMerc->isChecked());
    EXPECT_FALSE(d->optFamStat->isChecked());

    // With optGrMerc checked, Apply sets FamilyViewMode to 1, writes VIS=1, shows one information
    // prompt and closes the dialog.
    d->cmdApply_Click();
    EXPECT_EQ(FamilyViewMode, 1);
    EXPECT_EQ(storedVis(ws), "1");
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].prompt,
              "Per rendere effettive le modifiche chiudere e riaprire eventuali visualizzazioni prodotti aperte");
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbInformation);
    EXPECT_EQ(windows::Find("frmOptions"), nullptr);

    // The hidden toolbar button opens it too, afresh.
    main.Toolbar1_ButtonClick(*main.Toolbar1->Find("btn_8"));
    // A new dialog is built, so its choice comes from the stored 1 and not from the one just
    // closed.
    ASSERT_NE(windows::Find<frmOptions>("frmOptions"), nullptr);
    EXPECT_TRUE(windows::Find<frmOptions>("frmOptions")->optGrMerc->isChecked());
}

TEST_F(Options, ExitStoresNothingAndApplyWithoutAChangeStillWrites)
{
    ws.WriteIni({{"VIS", "0"}});
    Main main;
    frmOptions* d = open(main);
    d->optGrMerc->setChecked(true);
    // Exit drops the unapplied choice: the mode, the file and the prompts stay as they were.
    d->cmdExit_Click();
    EXPECT_EQ(FamilyViewMode, 0);
    EXPECT_EQ(storedVis(ws), "0");
    EXPECT_TRUE(ws.ui().messages.empty());

    // With no settings file the dialog opens on optFamStat, and Apply then writes VIS=0 even
    // though nothing changed.
    QFile::remove(ws.iniPath());
    d = open(main);
    EXPECT_TRUE(d->optFamStat->isChecked());
    d->cmdApply_Click();
    EXPECT_EQ(storedVis(ws), "0");
    EXPECT_EQ(ws.ui().messages.size(), 1u);
}

TEST_F(Options, ClosedByItsCloseBoxItOpensAfreshOnTheStoredChoice)
{
    ws.WriteIni({{"VIS", "0"}});
    Main main;
    frmOptions* d = open(main);
    d->optGrMerc->setChecked(true);
    d->close();
    // Delivers the pending deferred deletions, so the closed dialog is destroyed before the
    // registry is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows::Find("frmOptions"), nullptr);
    d = open(main);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    // The reopened dialog shows the stored 0 and not the choice that was ticked before the close.
    EXPECT_TRUE(d->optFamStat->isChecked());
    EXPECT_EQ(FamilyViewMode, 0);
    EXPECT_EQ(storedVis(ws), "0");
    EXPECT_TRUE(ws.ui().messages.empty());
}

TEST_F(Options, SaysWhenTheSettingsFileCannotBeWritten)
{
    ws.WriteIni({{"VIS", "0"}});
    Main main;
    frmOptions* d = open(main);
    QFile::remove(ws.iniPath());
    // A directory at the file's path makes the write fail.
    QDir().mkdir(ws.iniPath()); // a folder where the file should be
    d->optGrMerc->setChecked(true);
    d->cmdApply_Click();
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
    EXPECT_TRUE(ws.ui().messages[0].prompt.contains("LORP.INI"));
    // A failed write leaves FamilyViewMode at 0, and the critical prompt names LORP.INI.
    EXPECT_EQ(FamilyViewMode, 0);
    EXPECT_NE(windows::Find("frmOptions"), nullptr); // still open: try again or leave
}

// ---------------------------------------------------------------- hidden windows

TEST_F(Options, HiddenMenuWindowsCarryTheirMenus)
{
    // The hidden windows are only loadable by name once the shell windows are registered.
    RegisterShellWindows();
    // Each case holds a window name, the object name of its menu (null when no menu is checked)
    // and the action texts, in order.
    struct Expect {
        const char* window;
        const char* menu;
        QStringList items;
    } cases[] = {
        {"FrmNascostaXMenuFamSconti", "ImportaBase", {"Importa Famiglie di Sconto"}},
        {"FrmNascostaXMenuFamStatistiche", "ImportaBase", {"Importa Famiglia Statistiche"}},
        {"FrmNascostaXMenuPrezzi", "ImportaBase", {"Importa Listino Prezzi", "Elimiina Listino Prezzi"}},
        {"FrmNascostaExplStatistiche", "PubblicaBase", {"Pubblica Famiglia Statistiche", "Rimuovi Famiglia Statistiche"}},
        {"FrmNascostaExplSconti", "PubblicaBase", {"Pubblica Famiglia di Sconti", "Rimuovi Famiglia di Sconti"}},
        {"FormLoading", nullptr, {}},
    };
    for (const Expect& e : cases) {
        QWidget* w = windows::Load(e.window);
        ASSERT_NE(w, nullptr) << e.window;
        // Every window in the table loads hidden, with the title "Form1".
        EXPECT_EQ(w->windowTitle(), "Form1");
        EXPECT_FALSE(w->isVisible());
        if (!e.menu)
            continue;
        auto* menu = w->findChild<QMenu*>(e.menu);
        ASSERT_NE(menu, nullptr) << e.window;
        QStringList items;
        for (QAction* a : menu->actions())
            items << a->text();
        EXPECT_EQ(items, e.items) << e.window;
    }
    // The Elimina member of the price menu window is hidden after loading.
    EXPECT_FALSE(windows::Find<FrmNascostaXMenuPrezzi>("FrmNascostaXMenuPrezzi")->Elimina->isVisible());
}

// One instance of these tests runs for each engine that Engines() gives.
class HiddenImportMenu : public ::testing::TestWithParam<Engine>
{
protected:
    Workspace ws{GetParam()};
    void TearDown() override { windows::ResetRegistry(); }

    // The import window's discount list, made with the folder's files, with
    // `ticked` ticked for import.
    grid::FlexGrid* discountListTicking(const QString& ticked)
    {
        RegisterShellWindows();
        RegisterImportWindows();
        // If the loaded window is not a frmImport, the cast gives null, and so does the helper;
        // the caller's assertion then fails.
        auto* import = qobject_cast<frmImport*>(windows::Load("frmImport"));
        if (!import)
            return nullptr;
        import->InitializeList(0);
        grid::FlexGrid& list = import->fgList[0]->grid();
        // Row 0 is the header: two files give three rows, as the import test below checks. So a
        // result of 0 or less means the name is not listed.
        const int row = list.FindRow(ticked, 1, 0, true, true);
        if (row <= 0)
            return nullptr;
        // "-1" in column 5 marks the row as ticked; after an import the rebuilt list no longer
        // shows it there.
        list.SetTextMatrix(row, 5, "-1");
        return &list;
    }

    // The menu window `name` over the discount tab's list, which holds one
    // file of one family, ticked.
    HiddenImportMenuWindow* menuOverOneDiscountFile(const char* name)
    {
        // One family row makes a file that the discount importer accepts.
        testkit::FamilyFile f;
        f.rows.push_back({"AAA", "AAA", "F1", "Famiglia 1"});
        ws.AddImportFile("sconti.txt", f.Bytes());
        if (!discountListTicking("sconti.txt"))
            return nullptr;
        return qobject_cast<HiddenImportMenuWindow*>(windows::Load(QString::fromLatin1(name)));
    }
};

TEST_P(HiddenImportMenu, ImportsWhatTheImportButtonWould)
{
    testkit::FamilyFile f;
    f.rows.push_back({"AAA", "AAA", "F1", "Famiglia 1"});
    f.rows.push_back({"AAA", "AAA", "F2", "Famiglia 2"});
    ws.AddImportFile("sconti_a.txt", f.Bytes());
    // g copies everything from f and then swaps in its own single row.
    testkit::FamilyFile g = f;
    g.rows = {{"BBB", "BBB", "G1", "Famiglia G"}};
    ws.AddImportFile("sconti_b.txt", g.Bytes());
    grid::FlexGrid* ticked = discountListTicking("sconti_a.txt");
    ASSERT_NE(ticked, nullptr);
    grid::FlexGrid& list = *ticked;
    ASSERT_EQ(list.Rows(), 3);

    auto* menu = qobject_cast<FrmNascostaXMenuFamSconti*>(windows::Load("FrmNascostaXMenuFamSconti"));
    ASSERT_NE(menu, nullptr);
    // Clearing the prompts first leaves only those of the import to be checked.
    ws.ui().messages.clear();
    menu->Importa_Click();
    // Only the ticked file is imported: its two families are loaded, and G1 from sconti_b.txt is
    // not.
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 2);
    ASSERT_FALSE(ws.ui().messages.empty());
    EXPECT_EQ(ws.ui().messages.back().prompt, "Operazione terminata con successo");
    EXPECT_EQ(windows::Find("FrmNascostaXMenuFamSconti"), nullptr);
    // The list was made again: the imported file shows as loaded, unticked.
    const int again = list.FindRow("sconti_a.txt", 1, 0, true, true);
    ASSERT_GT(again, 0);
    EXPECT_NE(list.TextMatrix(again, 5), "-1");
}

TEST_P(HiddenImportMenu, RefusesAFileOfAnotherKindAndWritesNothing)
{
    // The statistical menu over the discount tab's list.
    HiddenImportMenuWindow* menu = menuOverOneDiscountFile("FrmNascostaXMenuFamStatistiche");
    ASSERT_NE(menu, nullptr);
    ws.ui().messages.clear();
    menu->Importa_Click();
    // A file of the wrong kind is refused before anything is written, so both tables stay empty.
    EXPECT_EQ(ws.Count("FAM_STATISTICHE"), 0);
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 0);
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    const QString message = ws.ui().messages.back().prompt;
    // The prompt names the file in quotes, and both the kind found and the kind expected.
    EXPECT_TRUE(message.contains("\"sconti.txt\"")) << message.toStdString();
    EXPECT_TRUE(message.contains("il file è di tipo \"FAMIGLIE DI SCONTO\", non \"FAMIGLIE STATISTICHE\""))
        << message.toStdString();
    EXPECT_EQ(ws.ui().messages.back().style, ui::vbCritical);
}

// The file imported stays imported when the list cannot be read again after
// it: that is said first, the list's failure after it, and the menu window
// goes as after any run.
TEST_P(HiddenImportMenu, AnImportIsSaidBeforeAListThatCouldNotBeRefreshed)
{
    HiddenImportMenuWindow* menu = menuOverOneDiscountFile("FrmNascostaXMenuFamSconti");
    ASSERT_NE(menu, nullptr);
    // The list's look-up of producer names fails from now on.
    ws.Exec(ws.engine() == Engine::Postgres ? "DROP TABLE PRODUTTORI CASCADE" : "DROP TABLE PRODUTTORI");
    ws.ui().messages.clear();
    menu->Importa_Click();
    // The row stays imported even though the refresh afterwards fails.
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 1);
    const QStringList prompts = ws.ui().prompts();
    // Exactly two prompts are expected: the success first, then the refresh failure.
    ASSERT_EQ(prompts.size(), 2) << prompts.join(" / ").toStdString();
    EXPECT_EQ(prompts[0], "Operazione terminata con successo");
    EXPECT_TRUE(prompts[1].startsWith(QString::fromUtf8("L'elenco dei file non è stato aggiornato:\n\n")))
        << prompts[1].toStdString();
    EXPECT_EQ(windows::Find("FrmNascostaXMenuFamSconti"), nullptr);
}

// The connection breaks once the commit has gone: the server loaded the
// file, and the menu says it does not know, never that the import failed.
TEST_P(HiddenImportMenu, AnImportWhoseCommitWentUnansweredIsSaidInDoubt)
{
    // The cut needs a server session through a Unix socket, so SQLite skips this test.
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "a commit goes unanswered over a server session only";
    HiddenImportMenuWindow* menu = menuOverOneDiscountFile("FrmNascostaXMenuFamSconti");
    ASSERT_NE(menu, nullptr);
    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    // For this scope, PGHOST points at the proxy, so the import's session goes through it.
    const PgHostScope through(proxy.host());
    // The proxy lets the COMMIT message reach the server and then cuts the session before any
    // answer comes back.
    proxy.CutAfterCommit();
    ws.ui().messages.clear();
    menu->Importa_Click();
    // This confirms that the cut really happened, so the prompt checks below test the in-doubt
    // case.
    ASSERT_TRUE(proxy.HasCut());
    // The cut is one-shot, so this later count passes through the proxy untouched and finds the
    // committed row.
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 1) << "the server committed";
    const QStringList prompts = ws.ui().prompts();
    ASSERT_EQ(prompts.size(), 1) << prompts.join(" / ").toStdString();
    EXPECT_TRUE(prompts[0].startsWith(QString::fromUtf8("Non si sa se il file \"sconti.txt\" sia stato importato")))
        << prompts[0].toStdString();
    // The message must not say the import failed, because the server did load the file.
    EXPECT_FALSE(prompts[0].contains("non riuscita")) << prompts[0].toStdString();
}

// Each engine from Engines() gets its own instance, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, HiddenImportMenu, ::testing::ValuesIn(Engines()), EngineName);

} // namespace
