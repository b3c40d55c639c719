/*
 * Tests of frmImport, the window that lists exchange files from the import folder on one tab per
 * kind, imports or deletes the ticked or selected files, and shows producer details. The
 * ImportWindow fixture runs each test once per database engine: it writes files into ws's import
 * folder and must do so before open(), which builds the window. Tests then drive the handlers
 * directly, such as cmdImport_Click, cmdDelete_Click and InitializeList, and check the grids, the
 * tables, the folder and the messages ws.ui() records. The later suites use SQLite alone and check
 * layout, opening through Main's menu or toolbar, and closing while a handler yields.
 */
#include "ImportFixture.h"
#include "import/ImportWindowRegistration.h"
#include "import/frmImport.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Twips.h"
#include "shell/Globals.h"
#include "shell/Main.h"
#include "shell/Windows.h"
#include "support/PgProxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

using namespace vqtest;
using testkit::FamilyFile;
using testkit::PriceListFile;

namespace {

class ImportWindow : public ::testing::TestWithParam<Engine>
{
protected:
    // Built from the test's parameter, so every TEST_P below runs against each engine that
    // Engines() returns.
    Workspace ws{GetParam()};
    std::unique_ptr<frmImport> w;

    // Tab 0's list is filled by the time open() returns, which is why tests add their files first
    // and read list(0) straight after.
    void open()
    {
        w = std::make_unique<frmImport>();
        w->resize(1000, 700);
        w->SelectTabPage();
    }
    // k is the tab index counted from 0. fgList holds one list per tab, and this returns the grid
    // inside it.
    grid::FlexGrid& list(int k) { return w->fgList[size_t(k)]->grid(); }
    // Row 0 holds the headings, so file rows start at 1.
    QStringList column(int k, int col)
    {
        QStringList out;
        for (int r = 1; r < list(k).Rows(); ++r)
            out << list(k).TextMatrix(r, col);
        return out;
    }
    // 0xDEAD stands for a cell with no back colour of its own, so it can never match the white,
    // grey or green that tests expect.
    std::uint32_t colour(int k, int row) { return list(k).cellBackColor(row, 1).value_or(0xDEAD); }
    // TabStrip1 counts tabs from 1, while the lists count from 0.
    void showTab(int k) { w->TabStrip1->Select(k + 1); }

    // Each row names producer as both producer and brand, with codes F0, F1 and so on. The header
    // plus two rows gives a 288-byte file, three records of 96.
    void addFamilies(const QString& name, const QString& kind, const QString& producer, int rows = 2)
    {
        FamilyFile f;
        f.kind = kind;
        for (int i = 0; i < rows; ++i)
            f.rows.push_back({producer, producer, QStringLiteral("F%1").arg(i), QStringLiteral("Famiglia %1").arg(i)});
        ws.AddImportFile(name, f.Bytes());
    }
    // Article count, producer and VAT come from PriceList; only the date and list number are
    // changed here.
    void addPriceList(const QString& name, const QString& producer, const QString& date, const QString& number = "000001",
                      int articles = 2)
    {
        PriceListFile f = PriceList(producer, articles);
        f.header.date = date;
        f.header.number = number;
        ws.AddImportFile(name, f.Bytes());
    }
    // Column 5 is the import tick, and userToggleCheck changes it as a click would. A row of 0 or
    // less means the name is not listed. The ASSERT then ends only this helper, but the failure is
    // still reported.
    void tick(int k, const QString& fileName)
    {
        const int row = list(k).FindRow(fileName, 1, 0, true, true);
        ASSERT_GT(row, 0) << fileName.toStdString();
        list(k).userToggleCheck(row, 5);
    }
};

TEST_P(ImportWindow, EachKindIsListedOnItsOwnTabOnly)
{
    addFamilies("sconti.txt", "FAMIGLIE DI SCONTO", "ABC");
    addFamilies("stat.TXT", "FAMIGLIE STATISTICHE", "ABC");
    addPriceList("listino.txt", "ABC", "20260101");
    addFamilies("minuscolo.txt", "famiglie di sconto", "ABC");
    addFamilies("spazio.txt", " FAMIGLIE DI SCONTO", "ABC");
    addFamilies("altro.dat", "FAMIGLIE DI SCONTO", "ABC");
    ws.AddImportFile("corto.txt", "LISTINO QUIRA");
    open();
    EXPECT_EQ(w->tIndex, 0);
    EXPECT_EQ(column(0, 0), QStringList({"sconti.txt"}));
    showTab(1);
    EXPECT_EQ(w->tIndex, 1);
    EXPECT_EQ(column(1, 0), QStringList({"stat.TXT"}));
    showTab(2);
    EXPECT_EQ(column(2, 0), QStringList({"listino.txt"}));
    // Of the four tab pages, only the price-list page is visible once tab 2 is shown.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->Picture1[size_t(i)]->isVisibleTo(w.get()), i == 2) << i;
}

// Column 1 shows the producer's description from PRODUTTORI, or the file name for an unknown
// producer. Column 4 is "True" when FAM_SCONTI already holds that producer's rows, and such rows
// are green. Column 2 is the size in KB: three 96-byte records make 288/1024.
TEST_P(ImportWindow, FamilyListColumnsAndLoadedColours)
{
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES ('ABC', 'Abaco Elettrica')");
    ws.Exec("INSERT INTO FAM_SCONTI VALUES ('ABC','ABC','X','Y')");
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "ABC");
    addFamilies("b.txt", "FAMIGLIE DI SCONTO", "XYZ");
    open();
    grid::FlexGrid& g = list(0);
    ASSERT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.Cols(), 9);
    const int abc = g.FindRow("a.txt", 1, 0, true, true);
    const int xyz = g.FindRow("b.txt", 1, 0, true, true);
    EXPECT_EQ(g.TextMatrix(abc, 1), "Abaco Elettrica");
    EXPECT_EQ(g.TextMatrix(xyz, 1), "b.txt"); // unknown producer: the file name
    EXPECT_EQ(g.TextMatrix(abc, 4), "True");
    EXPECT_EQ(g.TextMatrix(xyz, 4), "0");
    EXPECT_EQ(g.TextMatrix(xyz, 5), "0");
    EXPECT_EQ(g.TextMatrix(abc, 6), "Sigla: ABC Versione: 001");
    EXPECT_EQ(g.TextMatrix(abc, 7), "ABC");
    EXPECT_EQ(g.TextMatrix(abc, 8), "a.txt");
    EXPECT_EQ(g.RowData(abc).toString(), ws.importFolder() + "a.txt");
    EXPECT_EQ(colour(0, abc), 0x00FF00u);
    EXPECT_EQ(colour(0, xyz), 0xFFFFFFu);
    EXPECT_EQ(g.TextMatrix(0, 8), "Nome file");
    for (int c : {0, 3, 4, 7})
        EXPECT_TRUE(g.ColHidden(c)) << c;
    EXPECT_FALSE(g.ColHidden(5));
    // The current row starts at the first file.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_DOUBLE_EQ(g.TextMatrix(abc, 2).toDouble(), (96.0 * 3) / 1024);
}

// The one ARTICOLI_TEMP_TES row matches abc_old.txt's producer, VAT, number and date, so only that
// file counts as loaded. Rows are grouped by the producer field as stored, so "AB " sorts before
// "ABC", and newest date first within a group. Only the first of each group keeps white; every
// older list turns grey, loaded or not. A date of "00000000" sorts last.
TEST_P(ImportWindow, PriceListsSortNewestFirstAndOlderListsExpire)
{
    ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, LISTINO) "
            "VALUES ('ABC', '01234567890', '000001', '20250615', 'LISTINO QUIRA')");
    addPriceList("abc_old.txt", "ABC", "20250615");            // loaded, but superseded
    addPriceList("abc_new.txt", "ABC", "20260131", "000002");  // newest: keeps its colour
    addPriceList("abc_mid.txt", "ABC", "20251231", "000003");
    addPriceList("abc_bad.txt", "ABC", "00000000", "000009");  // no date: never the newest
    addPriceList("ab_blank.txt", "AB", "20240101");            // "AB " is another producer field
    addPriceList("ab_other.txt", "AB", "20230101");
    open();
    showTab(2);
    grid::FlexGrid& g = list(2);
    EXPECT_EQ(column(2, 0),
              QStringList({"ab_blank.txt", "ab_other.txt", "abc_new.txt", "abc_mid.txt", "abc_old.txt", "abc_bad.txt"}));
    const std::vector<std::uint32_t> expected = {0xFFFFFF, 0xC0C0C0, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0};
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(colour(2, r), expected[size_t(r - 1)]) << r;
    // Row 5 is abc_old.txt: grey because it is superseded, yet column 4 still says it is loaded.
    // On this tab, an unloaded file shows "" rather than the family tab's "0".
    EXPECT_EQ(g.TextMatrix(5, 4), "True"); // grey, still marked loaded
    EXPECT_EQ(g.TextMatrix(3, 4), "");
    // Column 10 shows the header date 20260131 as day/month/year.
    EXPECT_EQ(g.TextMatrix(3, 10), "31/01/2026");
    EXPECT_EQ(g.TextMatrix(3, 6), "Marca ABC - listino nr 000002 - decorrenza 20260131");
    EXPECT_EQ(g.TextMatrix(1, 8), "AB "); // as stored
    EXPECT_EQ(g.TextMatrix(1, 7), "AB");
    // The price-list tab has fifteen columns, against nine on the family tabs.
    EXPECT_EQ(g.Cols(), 15);
    EXPECT_TRUE(g.ColHidden(6));
}

// The producer tab fills from PRODUTTORI only. The import folder is deleted before the switch, and
// no message follows, which shows the folder was not read. Row colours follow SOSPESO: "S" gives
// white, "s" gives 0x80FFFF, and no value gives green.
TEST_P(ImportWindow, ProducerTabShowsTheGridWithoutScanningTheFolder)
{
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE, SOSPESO, AGGIORNAMENTO) VALUES ('AAA', 'Uno', 'S', 'A')");
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE, SOSPESO, AGGIORNAMENTO) VALUES ('BBB', 'Due', 's', 'A')");
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES ('CCC', 'Tre')");
    open();
    QDir(ws.importFolder()).removeRecursively(); // a scan would now complain
    showTab(3);
    EXPECT_TRUE(ws.ui().messages.empty());
    grid::FlexGrid& g = w->vsProduttori->grid();
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.cellBackColor(1, 1).value_or(0), 0xFFFFFFu);
    EXPECT_EQ(g.cellBackColor(2, 1).value_or(0), 0x80FFFFu);
    EXPECT_EQ(g.cellBackColor(3, 1).value_or(0), 0x00FF00u);
    EXPECT_EQ(g.ColFormat(5), "Medium Date");
    // The headings as the table spells them, on every engine.
    QStringList headings;
    for (int c = 0; c < g.Cols(); ++c)
        headings << g.TextMatrix(0, c);
    // The headings keep each column's spelling, lower-case sigla and documenti included, whichever
    // engine answered.
    EXPECT_EQ(headings, (QStringList{"PRODUTTORE", "DESC_PRODUTTORE", "sigla", "MARCHI", "SITO", "DECORRENZA",
                                     "DATAULTLISTINO", "DATAULTDECORRENZA", "DATAAGGIORNAMENTO", "SOSPESO",
                                     "AGGIORNAMENTO", "ULTIMOLISTINO", "documenti", "REFERENTE"}));
}

// The box follows the current row's producer. A producer in PRODUTTORI with empty fields still
// gets every label with nothing after it, while a producer missing from the table (NOP) empties
// the box.
TEST_P(ImportWindow, DetailsOfTheCurrentRowsProducer)
{
    // The dates come back as dates from one engine and as text from the
    // other: they read the same either way.
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE, sigla, MARCHI, SITO, ULTIMOLISTINO, DECORRENZA, "
            "documenti, DATAULTLISTINO, DATAULTDECORRENZA, REFERENTE) VALUES ('ABC', 'Abaco', 'AB', 'ABC, ABX', "
            "'www.abaco.example', '12', '2026-01-01', 'Schede', '2025-12-15', '2026-02-01', 'Rossi')");
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE) VALUES ('XYZ')");
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "ABC");
    addFamilies("b.txt", "FAMIGLIE DI SCONTO", "XYZ");
    addFamilies("c.txt", "FAMIGLIE DI SCONTO", "NOP");
    open();
    grid::FlexGrid& g = list(0);
    g.SetRow(g.FindRow("a.txt", 1, 0, true, true));
    // Dates are shown as day/month/year here, whatever type the engine returned them as.
    EXPECT_EQ(w->rtbDetails[0]->Text(),
              "DATI DA SITO QUIRA\r\nPRODUTTORE: ABC Abaco\r\nSIGLA: AB\r\nMARCHI: ABC, ABX\r\nSITO: www.abaco.example\r\n"
              "ULTIMO LISTINO CERTIFICATO: 12\r\nDECORRENZA: 01/01/2026\r\nDOCUMENTI: Schede\r\n"
              "DATA ULTIMO LISTINO: 15/12/2025\r\nDATA ULTIMA DECORRENZA: 01/02/2026\r\nREFERENTE: Rossi\r\n");
    g.SetRow(g.FindRow("b.txt", 1, 0, true, true));
    EXPECT_EQ(w->rtbDetails[0]->Text(),
              "DATI DA SITO QUIRA\r\nPRODUTTORE: XYZ \r\nSIGLA: \r\nMARCHI: \r\nSITO: \r\nULTIMO LISTINO CERTIFICATO: \r\n"
              "DECORRENZA: \r\nDOCUMENTI: \r\nDATA ULTIMO LISTINO: \r\nDATA ULTIMA DECORRENZA: \r\nREFERENTE: \r\n");
    g.SetRow(g.FindRow("c.txt", 1, 0, true, true));
    EXPECT_EQ(w->rtbDetails[0]->Text(), "");

    // The producer tab's grid, and so its export, holds the same date text.
    showTab(3);
    EXPECT_EQ(w->vsProduttori->grid().TextMatrix(1, 5), "2026-01-01");
}

// The producers cannot be read: the box shows no producer rather than the one
// of the row the user left, whether the read of a row's details failed or the
// list's own fill did.
TEST_P(ImportWindow, AFailedReadLeavesTheDetailsBoxEmpty)
{
    // The first part breaks the details read by renaming the table. The second restores it, shows
    // a.txt again, then breaks the list's own fill.
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES ('ABC', 'Abaco')");
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "ABC");
    addFamilies("b.txt", "FAMIGLIE DI SCONTO", "XYZ");
    open();
    grid::FlexGrid& g = list(0);
    const auto showA = [&] {
        g.SetRow(g.FindRow("a.txt", 1, 0, true, true));
        ASSERT_TRUE(w->rtbDetails[0]->Text().startsWith("DATI DA SITO QUIRA\r\nPRODUTTORE: ABC Abaco"))
            << w->rtbDetails[0]->Text().toStdString();
    };
    showA();
    ws.Exec("ALTER TABLE PRODUTTORI RENAME TO PRODUTTORI_ALTRA");
    g.SetRow(g.FindRow("b.txt", 1, 0, true, true));
    // Moving to b.txt needs PRODUTTORI, so the failed read gives exactly one message naming that
    // table.
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_TRUE(ws.ui().messages[0].prompt.contains("produttori", Qt::CaseInsensitive))
        << ws.ui().messages[0].prompt.toStdString();
    EXPECT_EQ(w->rtbDetails[0]->Text(), "");

    ws.Exec("ALTER TABLE PRODUTTORI_ALTRA RENAME TO PRODUTTORI");
    showA();
    ws.Exec("ALTER TABLE PRODUTTORI RENAME TO PRODUTTORI_ALTRA");
    // A failed fill throws out of InitializeList. It leaves only the heading row, and the box no
    // longer shows a.txt's producer.
    EXPECT_ANY_THROW(w->InitializeList(0));
    EXPECT_EQ(list(0).Rows(), 1);
    EXPECT_EQ(w->rtbDetails[0]->Text(), "");
}

TEST_P(ImportWindow, ATabInAFileOrProducerNameStaysInItsCell)
{
    // Bound parameters carry the tab character into the description unchanged.
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?, ?)", {"ABC", "Abaco\tElettrica"});
    addFamilies("sconti\t1.txt", "FAMIGLIE DI SCONTO", "ABC");
    addPriceList("listino\t1.txt", "XYZ", "20260101");
    open();
    EXPECT_EQ(list(0).TextMatrix(1, 0), "sconti\t1.txt");
    EXPECT_EQ(list(0).TextMatrix(1, 1), "Abaco\tElettrica");
    EXPECT_EQ(list(0).TextMatrix(1, 4), "0");
    EXPECT_EQ(list(0).TextMatrix(1, 6), "Sigla: ABC Versione: 001");

    showTab(2);
    grid::FlexGrid& g = list(2);
    EXPECT_EQ(g.TextMatrix(1, 0), "listino\t1.txt");
    EXPECT_EQ(g.TextMatrix(1, 1), "listino\t1.txt"); // unknown producer: the file name
    // Price-list sizes are the file's real byte count divided by 1024, read from the disk.
    EXPECT_DOUBLE_EQ(g.TextMatrix(1, 2).toDouble(), double(QFileInfo(ws.importFolder() + "listino\t1.txt").size()) / 1024);
    EXPECT_EQ(g.TextMatrix(1, 4), ""); // not loaded
    tick(2, "listino\t1.txt");
    // The list is not loaded yet, so the import asks nothing and reports only success. Afterwards
    // the rebuilt row shows it loaded.
    w->cmdImport_Click(2);
    EXPECT_EQ(ws.ui().prompts(), QStringList({"Operazione terminata con successo"})) << "no overwrite question";
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 1);
    EXPECT_EQ(g.TextMatrix(1, 4), "True");
}

// Only b.txt is ticked, so only its two rows reach FAM_SCONTI. The pointer turns to an hourglass
// for the import and back to default.
TEST_P(ImportWindow, ImportTickedFilesAndRebuildTheColours)
{
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "ABC", 3);
    addFamilies("b.txt", "FAMIGLIE DI SCONTO", "XYZ", 2);
    open();
    tick(0, "b.txt");
    w->cmdImport_Click(0);
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 2);
    EXPECT_EQ(ws.ui().prompts(), QStringList({"Operazione terminata con successo"}));
    EXPECT_EQ(ws.ui().messages.back().style, ui::vbInformation);
    EXPECT_EQ(ws.ui().screenPointers, std::vector<int>({ui::vbHourglass, ui::vbDefault}));
    // The list is rebuilt after the import: b.txt is now loaded, so it sorts first, turns green,
    // and loses its tick.
    const int b = list(0).FindRow("b.txt", 1, 0, true, true);
    EXPECT_EQ(colour(0, b), 0x00FF00u);
    EXPECT_EQ(list(0).TextMatrix(b, 5), "0"); // the list was rebuilt
    EXPECT_EQ(b, 1);                          // loaded files first

    // Nothing ticked: the list is rebuilt and the success message shown all the same.
    ws.ui().messages.clear();
    // Nothing is ticked, yet the handler still rebuilds the list and reports success.
    w->cmdImport_Click(0);
    EXPECT_EQ(ws.ui().prompts(), QStringList({"Operazione terminata con successo"}));
}

// Files imported stay imported when the list cannot be read again after them:
// that is said first, the list's failure after it.
TEST_P(ImportWindow, ACommittedImportIsSaidBeforeAListThatCouldNotBeRefreshed)
{
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "ABC", 3);
    open();
    // The tick is set before the table goes, so the import itself needs no producer name. Only the
    // rebuild afterwards fails.
    tick(0, "a.txt");
    // The list's look-up of producer names fails from now on.
    ws.Exec(ws.engine() == Engine::Postgres ? "DROP TABLE PRODUTTORI CASCADE" : "DROP TABLE PRODUTTORI");
    ws.ui().messages.clear();
    w->cmdImport_Click(0);
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 3);
    const QStringList prompts = ws.ui().prompts();
    // Exactly two messages: success for the committed three rows, then the failed refresh as
    // critical. The list is left with its heading row only, and the pointer is back to default.
    ASSERT_EQ(prompts.size(), 2) << prompts.join(" / ").toStdString();
    EXPECT_EQ(prompts[0], "Operazione terminata con successo");
    EXPECT_TRUE(prompts[1].startsWith(QString::fromUtf8("L'elenco dei file non è stato aggiornato:\n\n")));
    EXPECT_TRUE(prompts[1].contains("produttori", Qt::CaseInsensitive)) << prompts[1].toStdString();
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    EXPECT_EQ(list(0).Rows(), 1);
    EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);
}

// The same for files deleted before the list could be read again.
TEST_P(ImportWindow, DeletedFilesAreSaidBeforeAListThatCouldNotBeRefreshed)
{
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "ABC");
    addFamilies("b.txt", "FAMIGLIE DI SCONTO", "XYZ");
    open();
    // Selects row 1, column 0 only, so exactly one file is deleted.
    list(0).Select(1, 0, 1, 0);
    const QString chosen = list(0).TextMatrix(1, 0);
    ws.Exec(ws.engine() == Engine::Postgres ? "DROP TABLE PRODUTTORI CASCADE" : "DROP TABLE PRODUTTORI");
    ws.ui().messages.clear();
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete_Click(0);
    EXPECT_FALSE(QFile::exists(ws.importFolder() + chosen));
    const QStringList prompts = ws.ui().prompts();
    // The delete question comes first, then the success of the deletion, then the list that could
    // not be rebuilt.
    ASSERT_EQ(prompts.size(), 3) << prompts.join(" / ").toStdString();
    EXPECT_EQ(prompts[1], "Operazione avvenuta con successo");
    EXPECT_TRUE(prompts[2].startsWith(QString::fromUtf8("L'elenco dei file non è stato aggiornato:\n\n")));
}

// The first run meets none of the three lists as loaded, so it imports three headers and six
// articles, two per list, and the progress bar ends at 100.
TEST_P(ImportWindow, OverwriteQuestionsAcrossThreePriceLists)
{
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES ('AAA', 'Uno'), ('BBB', 'Due'), ('CCC', 'Tre')");
    addPriceList("p1.txt", "AAA", "20260101");
    addPriceList("p2.txt", "BBB", "20260215", "000007");
    addPriceList("p3.txt", "CCC", "20260101");
    open();
    showTab(2);
    for (const char* f : {"p1.txt", "p2.txt", "p3.txt"})
        tick(2, f);
    w->cmdImport_Click(2);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 3);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 6);
    EXPECT_FLOAT_EQ(w->ProgressBarImport->Value(), 100.0f);
    // BBB's IdListino is kept so the No answer below can be shown to leave that list alone.
    const QVariant before = ws.Scalar("SELECT IdListino FROM ARTICOLI_TEMP_TES WHERE PRODUTTORE = 'BBB'");

    for (const char* f : {"p1.txt", "p2.txt", "p3.txt"})
        tick(2, f);
    ws.ui().messages.clear();
    // The answers are taken in file order, one per overwrite question. Three questions plus the
    // final message make the four messages counted next.
    ws.ui().answers = {ui::vbYes, ui::vbNo, ui::vbYes};
    w->cmdImport_Click(2);
    ASSERT_EQ(ws.ui().messages.size(), 4u);
    // Each question says which file, producer and list it is about.
    const char* about[] = {"File: p1.txt\nProduttore: Uno - AAA\nListino nr 000001 del 01/01/2026",
                           "File: p2.txt\nProduttore: Due - BBB\nListino nr 000007 del 15/02/2026",
                           "File: p3.txt\nProduttore: Tre - CCC\nListino nr 000001 del 01/01/2026"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ws.ui().messages[size_t(i)].prompt,
                  QString::fromUtf8("ATTENZIONE: Listino già caricato. Sovrascrivere i dati ?\n\n") + about[i]);
        EXPECT_EQ(ws.ui().messages[size_t(i)].title, "");
    }
    // BBB kept its row because of the No, and the overwritten lists replaced theirs, so the counts
    // stay at three and six.
    EXPECT_EQ(ws.Scalar("SELECT IdListino FROM ARTICOLI_TEMP_TES WHERE PRODUTTORE = 'BBB'"), before);
    EXPECT_NE(ws.Scalar("SELECT IdListino FROM ARTICOLI_TEMP_TES WHERE PRODUTTORE = 'AAA'").toInt(), 0);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 3);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 6);
}

TEST_P(ImportWindow, TheSummaryNamesEachFailedFileAndTheImportedOnes)
{
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "ABC");
    addFamilies("b.txt", "FAMIGLIE DI SCONTO", "XYZ");
    addFamilies("c.txt", "FAMIGLIE DI SCONTO", "KLM");
    FamilyFile lf;
    lf.rows.push_back({"LFX", "LF1", "F1", "Fine riga LF"});
    // d.txt is a family file whose CR LF line ends are turned into LF, which the import rejects at
    // record 1.
    ws.AddImportFile("d.txt", lf.Bytes().replace("\r\n", "\n"));
    // Every insert into FAM_SCONTI for producer ABC now fails, so a.txt stops at record 2, its
    // first row after the header.
    FailInsertsWhere(ws, "FAM_SCONTI", "SIGLA_PRODUTTORE", "ABC");
    open();
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        tick(0, name);
    w->cmdImport_Click(0);
    // Only b.txt and c.txt arrived, two rows each.
    EXPECT_EQ(FamilyRows(ws, "FAM_SCONTI").size(), 4);
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
    const QString text = ws.ui().messages[0].prompt;
    // One critical message covers all the files. It opens with the failure count, gives one
    // paragraph per failed file in list order, and ends by naming the imported ones.
    EXPECT_TRUE(text.startsWith("2 file non sono stati importati:\n\nIl file \"a.txt\" non è stato importato"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Record 2: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("inserimento rifiutato dalla prova")) << text.toStdString();
    EXPECT_TRUE(text.contains("Il file \"d.txt\" non è stato importato; il database non è stato modificato.\n"
                              "Record 1: il file ha i fine riga LF invece di CR LF"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("Gli altri file sono stati importati correttamente: \"b.txt\", \"c.txt\"."))
        << text.toStdString();

    // One failure among one import.
    ws.ui().messages.clear();
    ws.Exec("DELETE FROM FAM_SCONTI");
    tick(0, "a.txt");
    tick(0, "b.txt");
    // With one failure and one success, the message uses the singular forms.
    w->cmdImport_Click(0);
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_TRUE(ws.ui().messages[0].prompt.startsWith("Un file non è stato importato:\n\nIl file \"a.txt\""));
    EXPECT_TRUE(ws.ui().messages[0].prompt.endsWith("Il file \"b.txt\" è stato importato correttamente."))
        << ws.ui().messages[0].prompt.toStdString();
}

// The connection breaks once the first file's commit has gone: the server
// loaded it, the window heard nothing and says it does not know, never that
// the database is unchanged; the next file and the list's rebuild work on a
// new session.
TEST_P(ImportWindow, AFileWhoseCommitWentUnansweredIsSaidInDoubt)
{
    // SQLite has no connection that can break after a commit, so this case runs on Postgres only.
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "a commit goes unanswered over a server session only";
    addPriceList("a.txt", "ABC", "20260101", "000001", 3);
    addPriceList("b.txt", "XYZ", "20260101", "000002", 2);
    open();
    showTab(2);
    tick(2, "a.txt");
    tick(2, "b.txt");
    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    // The session is routed through the proxy for as long as through exists, and the proxy cuts it
    // right after the first commit.
    const PgHostScope through(proxy.host());
    proxy.CutAfterCommit();
    w->cmdImport_Click(2);
    ASSERT_TRUE(proxy.HasCut());
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].style, ui::vbCritical);
    const QString text = ws.ui().messages[0].prompt;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Non si sa se il file \"a.txt\" sia stato importato: verificare "
                                                  "se risulta caricato prima di importarlo di nuovo.\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains("non è stato modificato")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Il file \"b.txt\" è stato importato correttamente.")) << text.toStdString();
    // a.txt's 3 articles and b.txt's 2 make 5. b.txt and the rebuilt list ran on a new session
    // after the cut.
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 2) << "the server committed a.txt";
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 5);
    EXPECT_EQ(column(2, 0).size(), 2) << "the list was built again";
}

TEST_P(ImportWindow, DeleteAsksAndRemovesTheSelectedFiles)
{
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "AAA");
    addFamilies("b.txt", "FAMIGLIE DI SCONTO", "BBB");
    addFamilies("c.txt", "FAMIGLIE DI SCONTO", "CCC");
    open();
    grid::FlexGrid& g = list(0);
    // Rows 1 and 2 of column 0 are a.txt and b.txt.
    g.Select(1, 0, 2, 0); // a.txt and b.txt
    // The No answer leaves all three files in place, after one question.
    ws.ui().answers = {ui::vbNo};
    w->cmdDelete_Click(0);
    EXPECT_EQ(ws.ui().prompts(), QStringList({QString::fromUtf8("Si è proprio sicuri di volere eliminare i file selezionati ?")}));
    EXPECT_EQ(QDir(ws.importFolder()).entryList(QDir::Files).size(), 3);

    g.Select(1, 0, 2, 0);
    // One selected file is already missing. Its absence is not reported, and the other is still
    // deleted.
    QFile::remove(ws.importFolder() + g.TextMatrix(1, 0)); // already gone
    ws.ui().messages.clear();
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete_Click(0);
    EXPECT_EQ(QDir(ws.importFolder()).entryList(QDir::Files), QStringList({"c.txt"}));
    EXPECT_EQ(column(0, 0), QStringList({"c.txt"}));
    EXPECT_EQ(ws.ui().prompts().back(), "Operazione avvenuta con successo");
}

TEST_P(ImportWindow, AFileThatCannotBeDeletedIsNamed)
{
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "AAA");
    open();
    list(0).SetRow(1);
    // Between the listing and the deletion the name became a folder.
    QFile::remove(ws.importFolder() + "a.txt");
    QDir(ws.importFolder()).mkdir("a.txt");
    ws.ui().answers = {ui::vbYes};
    w->cmdDelete_Click(0);
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
    EXPECT_TRUE(ws.ui().messages[1].prompt.contains(ws.importFolder() + "a.txt"));
}

TEST_P(ImportWindow, OnlyTheImportTickCanBeEdited)
{
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "AAA");
    open();
    grid::FlexGrid& g = list(0);
    // Column 4, the loaded flag, ignores a user click. Column 5 turns to "-1", the grid's checked
    // value.
    g.userToggleCheck(1, 4);
    EXPECT_EQ(g.TextMatrix(1, 4), "0");
    g.userToggleCheck(1, 5);
    EXPECT_EQ(g.TextMatrix(1, 5), "-1");
    bool cancel = false;
    // Asking to edit row 1, column 1 of tab 0 comes back cancelled.
    w->GuardImportColumnEdit(0, 1, 1, cancel);
    EXPECT_TRUE(cancel);
}

TEST_P(ImportWindow, UnreadableFolderGivesAMessageAndAnEmptyList)
{
    addFamilies("a.txt", "FAMIGLIE DI SCONTO", "AAA");
    // ImportFolder is the global folder the window reads. Here it points at a folder that does not
    // exist.
    ImportFolder = ws.root() + "/nowhere/";
    open();
    EXPECT_EQ(list(0).Rows(), 1);
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_TRUE(ws.ui().messages[0].prompt.contains(ImportFolder));
    // The empty list still hides its columns as a filled list does.
    EXPECT_TRUE(list(0).ColHidden(4)); // the empty list is finished as any other
    showTab(1); // said once, not at every refill
    EXPECT_EQ(ws.ui().messages.size(), 1u);
    // Once the folder is back, showing tab 0 lists its file again.
    ImportFolder = ws.importFolder();
    showTab(0);
    EXPECT_EQ(column(0, 0), QStringList({"a.txt"}));
}

TEST_P(ImportWindow, AFillStartedAgainWhileYieldingLeavesEachFileOnce)
{
    // Sixty files make the fill yield more than once, and the first yield starts a second fill of
    // the same list inside it.
    for (int i = 0; i < 60; ++i)
        addFamilies(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), "FAMIGLIE DI SCONTO", "AAA");
    open();
    int reentered = 0;
    ws.ui().onDoEvents = [&] {
        if (reentered++ == 0)
            w->InitializeList(0);
    };
    w->InitializeList(0);
    ws.ui().onDoEvents = nullptr;
    // More than one yield shows the outer fill went on after the nested one, and no file was
    // listed twice.
    EXPECT_GT(reentered, 1);
    QStringList names = column(0, 0);
    EXPECT_EQ(names.size(), 60);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 60);
}

// EngineName gives each engine's run its own name in the report.
INSTANTIATE_TEST_SUITE_P(Engines, ImportWindow, ::testing::ValuesIn(Engines()), EngineName);

TEST(ImportWindowLayout, PagesFollowTheFormulas)
{
    Workspace ws(Engine::Sqlite);
    frmImport w;
    // At 15 twips to the pixel, 800 x 600 pixels is 12000 x 9000 twips.
    w.resize(800, 600); // 12000 x 9000 twips
    w.show();
    using namespace ui::twips;
    EXPECT_EQ(Left(w.TabStrip1), 100);
    EXPECT_EQ(Width(w.TabStrip1), 12000 - 200);
    EXPECT_EQ(Height(w.TabStrip1), 9000 - (Height(w.cmdClose) + 300));
    EXPECT_EQ(Top(w.cmdClose), Top(w.TabStrip1) + Height(w.TabStrip1) + 100);
    EXPECT_EQ(Left(w.cmdClose) + Width(w.cmdClose), Left(w.TabStrip1) + Width(w.TabStrip1));

    for (int k : {0, 2}) {
        w.TabStrip1->Select(k + 1);
        QWidget* page = w.Picture1[size_t(k)];
        EXPECT_EQ(Left(page), w.TabStrip1->ClientLeft());
        EXPECT_EQ(Width(page), w.TabStrip1->ClientWidth());
        const float sw = float(ScaleWidth(page));
        const float sh = float(ScaleHeight(page));
        // Only the price-list page holds the progress bar, so only there does its height p come
        // out of the space shared by list and details, with 600 twips kept back instead of 300.
        const float p = k == 2 ? float(Height(w.ProgressBarImport)) : 0.f;
        const int extra = k == 2 ? 600 : 300;
        auto* list = w.fgList[size_t(k)];
        auto* import = w.cmdImport[size_t(k)];
        EXPECT_EQ(Top(list), 100);
        EXPECT_EQ(Width(list), int(sw) - (Width(import) + 200));
        // The list takes the page height minus a third of (height − p) and the kept-back twips.
        // The details take the same less two thirds, so they share what p and extra leave.
        EXPECT_EQ(Height(list), int(sh) - int(std::lround((sh - p) / 3 + extra)));
        auto* details = w.rtbDetails[size_t(k)];
        EXPECT_EQ(Top(details), Top(list) + Height(list) + 100);
        EXPECT_EQ(Height(details), int(sh) - int(std::lround(2 * (sh - p) / 3 + extra)));
        EXPECT_EQ(Left(import), int(Width(page)) - Width(import) - 100);
        EXPECT_EQ(Top(w.cmdDelete[size_t(k)]), Top(import) + Height(import) + 100);
        EXPECT_EQ(Top(w.txtLegend1[size_t(k)]), Top(w.cmdDelete[size_t(k)]) + Height(w.cmdDelete[size_t(k)]) + 400);
        EXPECT_EQ(Left(w.txtLegend3[size_t(k)]), Left(import));
        if (k == 2)
            EXPECT_EQ(Top(w.ProgressBarImport), Top(details) + Height(details) + 100);
    }
    EXPECT_EQ(w.txtLegend2[0]->text(), "Caricato");
    // The legend's colour and text match the green of a loaded file's row.
    EXPECT_EQ(w.txtLegend2[0]->palette().color(QPalette::Base), QColor(0, 255, 0));
}

TEST(ImportWindowLayout, ASmallWindowStopsWhereNothingCoversAnything)
{
    Workspace ws(Engine::Sqlite);
    frmImport w;
    w.show();
    const auto name = [](const QWidget* c) {
        if (const auto* box = qobject_cast<const QLineEdit*>(c))
            return box->text().toStdString();
        if (const auto* button = qobject_cast<const QPushButton*>(c))
            return button->text().toStdString();
        return c->objectName().toStdString();
    };
    // In twips, the layout's unit: the list and the button column meet edge
    // to edge by design, and a pixel of rounding between them covers nothing.
    const auto place = [](const QWidget* c) {
        using namespace ui::twips;
        return QRect(Left(c), Top(c), Width(c), Height(c));
    };
    const auto apart = [&](const QList<QWidget*>& controls, const QRect& within) {
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QRect a = place(controls[i]);
            EXPECT_TRUE(within.contains(a)) << name(controls[i]);
            EXPECT_FALSE(a.isEmpty()) << name(controls[i]);
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(a.intersects(place(controls[j]))) << name(controls[i]) << " over " << name(controls[j]);
        }
    };
    // Each size is asked for in turn. Sizes under the minimum are clamped to it, and then nothing
    // may stick out of its parent, be empty or overlap another control.
    for (const QSize asked : {QSize(1, 1), QSize(460, 330), QSize(300, 200), QSize(800, 330), QSize(460, 600)}) {
        SCOPED_TRACE(std::to_string(asked.width()) + " x " + std::to_string(asked.height()));
        w.resize(asked);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.size(), asked.expandedTo(w.minimumSize()));
        // The tab strip and the close button must fit within the window and not cover each other.
        // TabRowWidth must fit the strip's width, so no tab caption is cut.
        apart({w.TabStrip1, w.cmdClose}, QRect(0, 0, ui::twips::ScaleWidth(&w), ui::twips::ScaleHeight(&w)));
        EXPECT_LE(w.TabStrip1->TabRowWidth(), ui::twips::Width(w.TabStrip1)) << "every tab reads whole";
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            w.TabStrip1->Select(k + 1);
            QCoreApplication::processEvents();
            QWidget* page = w.Picture1[size_t(k)];
            EXPECT_EQ(place(page), QRect(w.TabStrip1->ClientLeft(), w.TabStrip1->ClientTop(),
                                         w.TabStrip1->ClientWidth(), w.TabStrip1->ClientHeight()));
            QList<QWidget*> shown;
            for (QWidget* c : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!c->isHidden())
                    shown << c;
            // The producer page shows at least its grid and one other control; each list page
            // shows at least seven.
            EXPECT_GE(shown.size(), k == 3 ? 2 : 7);
            apart(shown, QRect(0, 0, ui::twips::ScaleWidth(page), ui::twips::ScaleHeight(page)));
        }
    }
    // The least size stays below the designed 800 x 560.
    EXPECT_LT(w.minimumWidth(), 800);
    EXPECT_LT(w.minimumHeight(), 560) << "the designed size is above the least one";
}

// The import window opened from the menu of a main window of this size.
frmImport* openFromMenu(Main& main, QSize size)
{
    // RegisterImportWindows runs before the menu is triggered, and the window is then found by its
    // registered name.
    main.resize(size);
    main.show();
    RegisterImportWindows();
    main.mnuImpListini->trigger();
    return windows::Find<frmImport>("frmImport");
}

TEST(ImportWindowLayout, MaximizedInASmallMainWindowItKeepsItsLeastSize)
{
    Workspace ws(Engine::Sqlite);
    Main main;
    auto* w = openFromMenu(main, QSize(420, 300));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(windows::WindowState("frmImport") & Qt::WindowMaximized);
    EXPECT_GE(w->width(), w->minimumWidth());
    EXPECT_GE(w->height(), w->minimumHeight());
    // The window keeps its least height even though the MDI viewport is shorter, so the area
    // scrolls.
    EXPECT_GT(w->minimumHeight(), windows::MdiArea()->viewport()->height()) << "the area scrolls to the rest";
}

TEST(ImportWindowLayout, MinimizedDoesNothing)
{
    Workspace ws(Engine::Sqlite);
    Main main;
    RegisterImportWindows();
    main.mnuImpListini->trigger();
    auto* w = windows::Find<frmImport>("frmImport");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(windows::WindowState("frmImport") & Qt::WindowMaximized);
    const int width = ui::twips::Width(w->TabStrip1);
    w->TabStrip1->Select(2);
    // Minimised, the resize handlers must leave the window as it is.
    windows::SetWindowState("frmImport", Qt::WindowMinimized);
    ASSERT_TRUE(w->IsMinimized());
    // tIndex is set by hand to a value that does not match the tab strip. If the handlers ran,
    // they would bring it back into line.
    w->tIndex = 3;
    w->Form_Resize();
    w->Picture1_Resize(0);
    EXPECT_EQ(w->tIndex, 3);
    EXPECT_EQ(ui::twips::Width(w->TabStrip1), width);
}

TEST(ImportWindowOpening, MainWindowOpensItMaximizedWithTabZeroFilled)
{
    Workspace ws(Engine::Sqlite);
    FamilyFile f;
    f.rows.push_back({"ABC", "ABC", "F1", "Uno"});
    ws.AddImportFile("sconti.txt", f.Bytes());
    Main main;
    main.show();
    RegisterImportWindows();
    // FrmPrezziExplo is registered as a bare widget, so the toolbar has a window to open and then
    // close.
    windows::Register("FrmPrezziExplo", [] { return new QWidget; });
    main.Toolbar1->Click("btn_2");
    ASSERT_NE(windows::Find("FrmPrezziExplo"), nullptr);
    // Opening the import window from btn_4 closes FrmPrezziExplo.
    main.Toolbar1->Click("btn_4");
    QCoreApplication::processEvents(); // the list fills once the opening is over
    EXPECT_EQ(windows::Find("FrmPrezziExplo"), nullptr);
    auto* w = windows::Find<frmImport>("frmImport");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Importazione Listini");
    EXPECT_EQ(w->TabStrip1->TabCaption(4), "Produttori");
    EXPECT_TRUE(windows::WindowState("frmImport") & Qt::WindowMaximized);
    // Two rows are the heading plus sconti.txt, filled only after the events the opening posted.
    EXPECT_EQ(w->fgList[0]->grid().Rows(), 2);
    EXPECT_EQ(w->fgList[0]->grid().TextMatrix(1, 0), "sconti.txt");
    // Opening it again keeps the same window.
    main.mnuImpListini->trigger();
    EXPECT_EQ(windows::Find<frmImport>("frmImport"), w);
}

TEST(ImportWindowOpening, AMissingDatabaseIsSaidOncePerActionOverTheFinishedWindow)
{
    // Without a database, every fill fails with a message naming ws.dbFileName().
    Workspace ws(Engine::Sqlite, false);
    FamilyFile f;
    f.rows.push_back({"ABC", "ABC", "F1", "Uno"});
    ws.AddImportFile("sconti.txt", f.Bytes());
    Main main;
    main.show();
    RegisterImportWindows();
    bool finishedWhenSaid = true;
    // Each message checks, as it is shown, that the window is already visible, maximised, and laid
    // out with the tab strip 200 twips narrower than the window.
    ws.ui().onMessage = [&] {
        auto* w = windows::Find<frmImport>("frmImport");
        finishedWhenSaid = finishedWhenSaid && w && w->isVisible()
                           && (windows::WindowState("frmImport") & Qt::WindowMaximized)
                           && ui::twips::Width(w->TabStrip1) == ui::twips::Width(w) - 200;
    };
    main.mnuImpListini->trigger();
    QCoreApplication::processEvents();
    auto* w = windows::Find<frmImport>("frmImport");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_TRUE(ws.ui().messages[0].prompt.contains(ws.dbFileName()));
    EXPECT_TRUE(finishedWhenSaid);
    ASSERT_FALSE(ws.ui().windowPointers.empty());
    // The last pointer set on the window is back to default, so the failed fill left no hourglass.
    EXPECT_EQ(ws.ui().windowPointers.back(), std::make_pair(static_cast<QWidget*>(w), int(ui::vbDefault)))
        << "no hourglass left after the failed fill";

    for (int tab : {2, 3}) { // a tab switch is one more action: one more message
        ws.ui().messages.clear();
        w->TabStrip1->Select(tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(ws.ui().messages.size(), 1u) << tab;
        EXPECT_EQ(ws.ui().windowPointers.back().second, ui::vbDefault) << tab;
    }
}

// A restored window returns to its designed 800 x 560 pixels and is centred in the viewport to
// within a pixel.
TEST(ImportWindowOpening, RestoredItHasItsDesignedSizeCentredOnTheClientArea)
{
    Workspace ws(Engine::Sqlite);
    Main main;
    auto* w = openFromMenu(main, QSize(1200, 900));
    ASSERT_NE(w, nullptr);
    windows::SetWindowState("frmImport", Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(800, 560)) << "12000 x 8400 twips";
    const QWidget* frame = w->parentWidget();
    const QSize area = windows::MdiArea()->viewport()->size();
    EXPECT_NEAR(frame->x(), (area.width() - frame->width()) / 2, 1);
    EXPECT_NEAR(frame->y(), (area.height() - frame->height()) / 2, 1);
    EXPECT_EQ(ui::twips::Width(w->TabStrip1), 12000 - 200) << "laid out at that size";
}

} // namespace

namespace {

TEST(ImportWindowClosing, ClosedWhileItsListFillYieldsTheFillEndsOnALiveWindow)
{
    Workspace ws(Engine::Sqlite);
    // Sixty files make the fill yield, and the first yield closes the window.
    for (int i = 0; i < 60; ++i) {
        FamilyFile f;
        f.rows.push_back({"AAA", "AAA", "F1", "Uno"});
        ws.AddImportFile(QStringLiteral("f%1.txt").arg(i), f.Bytes());
    }
    Main main;
    main.show();
    RegisterImportWindows();
    main.mnuImpListini->trigger();
    QPointer<frmImport> w = windows::Find<frmImport>("frmImport");
    ASSERT_TRUE(w);
    bool closed = false;
    ws.ui().onDoEvents = [&] {
        if (!closed && w) {
            closed = true;
            w->cmdClose->click(); // the user closes the window during the yield
            // Deferred deletes are flushed inside the yield. The window must survive this while
            // its fill is still on the stack.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    w->InitializeList(0);
    ws.ui().onDoEvents = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_EQ(windows::Find("frmImport"), nullptr);
    // Closing unregistered the window at once, but the object lives until the fill returns. It is
    // gone only after the next flush.
    ASSERT_TRUE(w); // still there while its fill ran
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w); // and gone once it returned
}

} // namespace


namespace {

// Closing the main window while a handler of the import window yields: the
// handler stops at that yield, writes nothing more and says nothing more.
TEST(ImportWindowClosing, ClosingTheProgramDuringAYieldStopsTheHandlerThere)
{
    // The same closing is tried inside each of the three handlers, each time on a new workspace
    // and window.
    const std::vector<std::pair<const char*, std::function<void(frmImport&)>>> handlers = {
        {"import", [](frmImport& w) { w.cmdImport_Click(0); }},
        {"delete", [](frmImport& w) { w.cmdDelete_Click(0); }},
        {"fill", [](frmImport& w) { w.InitializeList(0); }},
    };
    for (const auto& [name, handler] : handlers) {
        SCOPED_TRACE(name);
        Workspace ws(Engine::Sqlite);
        for (int i = 0; i < 60; ++i) {
            FamilyFile f;
            f.rows.push_back({QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')), "AAA", "F1", "Uno"});
            ws.AddImportFile(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), f.Bytes());
        }
        Main main;
        main.show();
        RegisterImportWindows();
        main.mnuImpListini->trigger();
        QCoreApplication::processEvents();
        QPointer<frmImport> w = windows::Find<frmImport>("frmImport");
        ASSERT_TRUE(w);
        grid::FlexGrid& g = w->fgList[0]->grid();
        // All rows are ticked and selected, so the import and the delete each have sixty files to
        // work on.
        for (int r = 1; r < g.Rows(); ++r)
            g.userToggleCheck(r, 5);
        g.Select(1, 0, g.Rows() - 1, 0);
        ws.ui().answers = {ui::vbYes}; // the delete question
        ws.ui().messages.clear();
        ws.ui().doEventsCount = 0;
        // Closing the main window at the very first yield must stop each handler there.
        ws.ui().onDoEvents = [&] { main.close(); };

        handler(*w);
        ws.ui().onDoEvents = nullptr;
        if (std::string(name) == "fill") {
            EXPECT_EQ(ws.ui().doEventsCount, 1) << "stopped at the first yield";
        }
        // Nothing is imported, no file is deleted, and only the delete handler has said anything:
        // its question, which came before the yield.
        EXPECT_EQ(ws.Count("FAM_SCONTI"), 0);
        EXPECT_EQ(QDir(ws.importFolder()).entryList(QDir::Files).size(), 60);
        EXPECT_EQ(ws.ui().messages.size(), std::string(name) == "delete" ? 1u : 0u) << "only the question before";
        EXPECT_EQ(ws.ui().ScreenMousePointer(), ui::vbDefault);
    }
}

} // namespace
