// The three readers, on every engine: what they write, when they ask, what
// an overwrite replaces, and that a failed file leaves the database as it was.
#include "ImportFixture.h"

#include "import/ExchangeImporter.h"
#include "shell/Globals.h"
#include "shell/Varie.h"
#include "support/PgProxy.h"
#include "testkit/SchemaLoader.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

using namespace vqtest;
using testkit::FamilyFile;
using testkit::FamilyRow;

namespace {

// Fixture run once per engine: each test gets its own workspace database, a fake window that
// records every question and progress value, and an importer bound to that window.
class Import : public ::testing::TestWithParam<Engine>
{
protected:
    // The member initialiser calls GetParam(), so every test body sees a fresh database of the
    // engine it is instantiated for; nothing carries over between tests.
    Workspace ws{GetParam()};
    FakeImportWindow window;
    // The same fake window is passed for all three of the importer's collaborators, so questions
    // asked, answers given and progress set all land on one object the test can read back.
    ExchangeImporter importer{window, window, window};

    // Writes one family row straight into the given table, bypassing the importer, to set up data
    // an import may then have to replace or keep; the four placeholders follow FamilyRow's field
    // order.
    void addFamily(const QString& table, const FamilyRow& r)
    {
        ws.Exec(QStringLiteral("INSERT INTO %1 VALUES (?,?,?,?)").arg(table),
                {r.producer, r.brand, r.code, r.description});
    }

    // Saves the file under the workspace's import folder, then reads it as discount families with
    // the second argument false; the test chooses the window's reply beforehand.
    ImportOutcome importDiscounts(const QString& name, const FamilyFile& f)
    {
        ws.AddImportFile(name, f.Bytes());
        return importer.ImportDiscountFamilies(name, false);
    }

    // The size passed is the saved file's length in KB; the importer's progress steps are derived
    // from it, so a wrong size would shift every progress value checked below.
    ImportOutcome importList(const QString& name, const testkit::PriceListFile& f, bool caricato)
    {
        const QString path = ws.AddImportFile(name, f.Bytes());
        return importer.ImportPriceList(name, caricato, double(QFileInfo(path).size()) / 1024.0);
    }

    // Header rows of the loaded price lists; articleCount() counts the article rows linked to
    // them.
    int headerCount() { return ws.Count(QStringLiteral("ARTICOLI_TEMP_TES")); }
    int articleCount() { return ws.Count(QStringLiteral("ARTICOLI_TEMP")); }
};

// ---- family files ----

TEST_P(Import, FamiliesOfANewProducerAreAddedWithoutAQuestion)
{
    // Another producer's family already present: it must survive untouched, and since ABC has
    // nothing loaded no overwrite question may be asked.
    addFamily("FAM_SCONTI", {"XYZ", "XY1", "X1", "Altro produttore"});
    const ImportOutcome out = importDiscounts("sconti.txt", {.rows = {{"ABC", "AB1", "F1", "Uno"},
                                                                      {"ABC", "AB1", "F2", "Due"},
                                                                      {"ABC", "AB2", "F3", "Tre"}}});
    // rowsWritten counts family records only: three rows in, three written, with no header row
    // counted for family files.
    ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    EXPECT_EQ(out.rowsWritten, 3);
    EXPECT_TRUE(window.questions.empty());
    // FamilyRows returns rows as "producer|brand|code|description", sorted, so the pre-existing
    // XYZ row comes last.
    EXPECT_EQ(FamilyRows(ws, "FAM_SCONTI"),
              QStringList({"ABC|AB1|F1|Uno", "ABC|AB1|F2|Due", "ABC|AB2|F3|Tre", "XYZ|XY1|X1|Altro produttore"}));
    // A discount file must never spill into the statistical families table.
    EXPECT_TRUE(FamilyRows(ws, "FAM_STATISTICHE").isEmpty());
}

TEST_P(Import, LoadedProducerIsReplacedOnYesAndKeptOnNo)
{
    // Both passes read the same two-row file; one pass answers No, the other Yes.
    const FamilyFile file{.rows = {{"ABC", "AB1", "F1", "Nuova uno"}, {"ABC", "AB1", "F2", "Nuova due"}}};
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // A fresh workspace, window and importer per pass, so the No pass's untouched data cannot
        // leak into the Yes pass.
        Workspace fresh(GetParam());
        FakeImportWindow w;
        ExchangeImporter imp(w, w, w);
        w.answer = yes;
        // ABC already has two families, one sharing F1 with the file and one, AB9/F9, absent from
        // it; XYZ is a bystander.
        fresh.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F1", "Vecchia uno"});
        fresh.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB9", "F9", "Vecchia nove"});
        fresh.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"XYZ", "XY1", "X1", "Altro"});
        // Snapshot of the whole database, compared after a No to prove not a single row changed.
        const QStringList before = DatabaseSnapshot(fresh);
        fresh.AddImportFile("sconti.txt", file.Bytes());

        const ImportOutcome out = imp.ImportDiscountFamilies("sconti.txt", true);

        // Exactly one question regardless of the answer: the check happens once per producer,
        // before anything is written.
        ASSERT_EQ(w.questions.size(), 1u);
        // The producer has no name in PRODUTTORI: its code stands for it.
        EXPECT_EQ(w.questions[0].prompt, QString::fromUtf8("C'è già un tracciato caricato per questo produttore. "
                                                           "Sovrascrivere?\n\nFile: sconti.txt\nProduttore: ABC - ABC"));
        EXPECT_EQ(w.questions[0].title, "Importazione Listini");
        if (yes) {
            ASSERT_TRUE(out.Imported()) << out.message.toStdString();
            // On Yes the whole producer is replaced, not merged: AB9/F9, absent from the file, is
            // gone, while XYZ's row stays.
            EXPECT_EQ(FamilyRows(fresh, "FAM_SCONTI"),
                      QStringList({"ABC|AB1|F1|Nuova uno", "ABC|AB1|F2|Nuova due", "XYZ|XY1|X1|Altro"}));
        } else {
            // On No the outcome is Declined rather than Failed, and the snapshot must match byte
            // for byte.
            EXPECT_TRUE(out.Declined());
            EXPECT_EQ(DatabaseSnapshot(fresh), before);
        }
    }
}

TEST_P(Import, FamilyRecordsSkippedAndEndOfData)
{
    // One table-driven case per rule of the family reader: which records are skipped, and what
    // ends the data early.
    struct Case {
        const char* name;
        FamilyFile file;
        QStringList expected;
    };
    // The expected lists always include OLD's row, showing another producer is never touched. In
    // the blank-producer case, F3 after the blank line is never read.
    const std::vector<Case> cases = {
        {"blank brand or family code is passed over",
         {.rows = {{"ABC", "AB1", "F1", "Uno"}, {"ABC", "", "F2", "Senza marca"}, {"ABC", "AB1", "", "Senza codice"},
                   {"ABC", "AB1", "F4", "Quattro"}}},
         {"ABC|AB1|F1|Uno", "ABC|AB1|F4|Quattro", "OLD|OL1|O1|Vecchia"}},
        {"blank producer ends the file",
         {.rows = {{"ABC", "AB1", "F1", "Uno"}, {"", "AB1", "F2", "Due"}, {"ABC", "AB1", "F3", "Tre"}}},
         {"ABC|AB1|F1|Uno", "OLD|OL1|O1|Vecchia"}},
        {"byte 26 ends the file",
         {.rows = {{"ABC", "AB1", "F1", "Uno"}, {"ABC", "AB1", "F2", "Due"}}, .endMarker = true},
         {"ABC|AB1|F1|Uno", "ABC|AB1|F2|Due", "OLD|OL1|O1|Vecchia"}},
        {"header only adds and deletes nothing", {}, {"ABC|AB1|F0|Esistente", "OLD|OL1|O1|Vecchia"}},
    };
    // Every case gets a new workspace so the rows of one case cannot affect the expected list of
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace fresh(GetParam());
        FakeImportWindow w;
        ExchangeImporter imp(w, w, w);
        fresh.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"OLD", "OL1", "O1", "Vecchia"});
        // Only for the header-only file is an ABC row seeded: a file with no records must not
        // delete ABC's existing families.
        if (c.file.rows.empty())
            fresh.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F0", "Esistente"});
        fresh.AddImportFile("f.txt", c.file.Bytes());
        // Loaded flag false and a default window reply: the rows checked here show only what is
        // read, whatever the question path.
        const ImportOutcome out = imp.ImportDiscountFamilies("f.txt", false);
        ASSERT_TRUE(out.Imported()) << out.message.toStdString();
        EXPECT_EQ(FamilyRows(fresh, "FAM_SCONTI"), c.expected);
    }
}

// Second import of the identical file must not duplicate any row; the result after Yes equals the
// result of the first import.
TEST_P(Import, EveryFamilyOfAFileIsInTheTableOnce)
{
    // XYZ is loaded but ABC, the producer of record 2, is not: no question.
    // The file's XYZ families replace those of the same code; XYZ's others stay.
    addFamily("FAM_SCONTI", {"XYZ", "XY1", "X0", "Vecchia"});
    // X1 is in the file and gets the file's description "Tre"; X0 is not, and stays as it was.
    addFamily("FAM_SCONTI", {"XYZ", "XY1", "X1", "Sostituita"});
    // ABC's records are split around XYZ's, so the reader must not treat a change of producer as
    // the end of ABC.
    const FamilyFile file{.rows = {{"ABC", "AB1", "F1", "Uno"}, {"ABC", "AB1", "F2", "Due"},
                                   {"XYZ", "XY1", "X1", "Tre"}, {"XYZ", "XY1", "X2", "Quattro"},
                                   {"ABC", "AB1", "F3", "Cinque"}}};
    const QStringList expected = {"ABC|AB1|F1|Uno", "ABC|AB1|F2|Due", "ABC|AB1|F3|Cinque", "XYZ|XY1|X0|Vecchia",
                                  "XYZ|XY1|X1|Tre", "XYZ|XY1|X2|Quattro"};
    ASSERT_TRUE(importDiscounts("f.txt", file).Imported());
    EXPECT_TRUE(window.questions.empty());
    EXPECT_EQ(FamilyRows(ws, "FAM_SCONTI"), expected);

    // Now both ABC and XYZ are loaded: one question is asked for the file, not one per producer.
    window.answer = true;
    ASSERT_TRUE(importDiscounts("f.txt", file).Imported());
    EXPECT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(FamilyRows(ws, "FAM_SCONTI"), expected);
}

TEST_P(Import, StatisticalFamiliesAskAboutTheCurrentTabsTable)
{
    // A discount family of ABC that must survive an import of statistical families.
    addFamily("FAM_SCONTI", {"ABC", "AB1", "S1", "Sconto"});
    addFamily("FAM_STATISTICHE", {"ABC", "AB1", "T0", "Vecchia"});
    // Tab 1 selects the statistical families table; the question is asked about the table of the
    // current tab.
    window.tab = 1;
    ws.AddImportFile("stat.txt", FamilyFile{.kind = QStringLiteral("FAMIGLIE STATISTICHE"),
                                            .rows = {{"ABC", "AB1", "T1", "Statistica"}}}
                                     .Bytes());
    // ABC already has T0 in FAM_STATISTICHE, so the single question follows, and afterwards T0 is
    // replaced by the file's T1.
    const ImportOutcome out = importer.ImportStatisticalFamilies("stat.txt", false);
    ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    EXPECT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(FamilyRows(ws, "FAM_STATISTICHE"), QStringList({"ABC|AB1|T1|Statistica"}));
    // The discount table is untouched even though the same producer and brand appear there.
    EXPECT_EQ(FamilyRows(ws, "FAM_SCONTI"), QStringList({"ABC|AB1|S1|Sconto"}));
}

TEST_P(Import, FailedFamilyFileLeavesTheProducersFamilies)
{
    // F0 is ABC's current family; the failing import would replace it if it got through.
    addFamily("FAM_SCONTI", {"ABC", "AB1", "F0", "Vecchia"});
    // Makes the database refuse any insert into FAM_SCONTI whose CODICE is BOOM, forcing a failure
    // midway through the file.
    FailInsertsWhere(ws, "FAM_SCONTI", "CODICE", "BOOM");
    const QStringList before = DatabaseSnapshot(ws);
    // BOOM is the second family row; counting the header as record 1, it is record 3, which the
    // message must name.
    const ImportOutcome out = importDiscounts(
        "rotto.txt", {.rows = {{"ABC", "AB1", "F1", "Uno"}, {"ABC", "AB1", "BOOM", "Rifiutata"}}});
    ASSERT_TRUE(out.Failed());
    EXPECT_TRUE(out.message.contains("rotto.txt")) << out.message.toStdString();
    EXPECT_TRUE(out.message.contains("Record 3")) << out.message.toStdString();
    EXPECT_TRUE(out.message.contains("inserimento rifiutato dalla prova")) << out.message.toStdString();
    // The F1 row already written and the deletion of F0 are both rolled back: the database equals
    // the snapshot.
    EXPECT_EQ(DatabaseSnapshot(ws), before);

    // The next file still loads.
    ASSERT_TRUE(importDiscounts("buono.txt", {.rows = {{"ABC", "AB1", "F2", "Due"}}}).Imported());
    // The failure left no lock or open transaction behind: the next file replaces F0 with F2
    // normally.
    EXPECT_EQ(FamilyRows(ws, "FAM_SCONTI"), QStringList({"ABC|AB1|F2|Due"}));
}

// ---- price lists ----

TEST_P(Import, PriceListWritesHeaderAndLinkedArticles)
{
    testkit::PriceListFile f;
    // Header text fields with an apostrophe, double quotes and an accented letter, to show they
    // are stored unchanged and not escaped or re-encoded.
    f.header = {.producer = QStringLiteral("AB"), .vat = QStringLiteral("01234567890"), .number = QStringLiteral("7"),
                .date = QStringLiteral("20260131"), .lastChange = QStringLiteral("20260115"),
                .description = QString::fromUtf8("Listino dell'anno \"nuovo\" à"), .version = QStringLiteral("3")};
    // A product code with leading blanks, a blank EAN, and a description with a euro sign and
    // quotes; the leading blanks must be kept.
    f.articles.push_back({.brand = QStringLiteral("AB"), .product = QStringLiteral("  P'1"), .ean = QString(),
                          .description = QString::fromUtf8("Presa l'€uro \"bipolare\" città"),
                          .qtyCarton = QStringLiteral("00012"), .qtyMaximum = QStringLiteral("12"),
                          .wholesale = QStringLiteral("00000000150"), .retail = QStringLiteral("00001234567"),
                          .multiplier = QStringLiteral(" 1"), .unit = QStringLiteral("M"),
                          .discountFamily = QStringLiteral("SC1"), .statisticFamily = QStringLiteral("ST1")});
    // Second article: wholesale of eleven zeros, retail of eleven blanks, to tell a zero price
    // from no price.
    f.articles.push_back({.brand = QStringLiteral("AB"), .product = QStringLiteral("P2"),
                          .ean = QStringLiteral("8001234567890"), .wholesale = QStringLiteral("00000000000"),
                          .retail = QStringLiteral("           ")});
    const ImportOutcome out = importList("listino.txt", f, false);
    ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    // Three rows written: one header plus two articles.
    EXPECT_EQ(out.rowsWritten, 3);
    EXPECT_TRUE(window.questions.empty());

    const auto headers = ws.Rows("SELECT * FROM ARTICOLI_TEMP_TES");
    ASSERT_EQ(headers.size(), 1u);
    const QVariantList& h = headers[0];
    // Nine header columns: the generated id, then the header fields, ending with the file kind
    // LISTINO QUIRA.
    ASSERT_EQ(h.size(), 9);
    const QVariant id = h[0];
    EXPECT_EQ(QStringList({h[1].toString(), h[2].toString(), h[3].toString(), h[4].toString(), h[5].toString(),
                           h[6].toString(), h[7].toString(), h[8].toString()}),
              QStringList({"AB", "01234567890", "7", "20260131", "20260115",
                           QString::fromUtf8("Listino dell'anno \"nuovo\" à"), "3", "LISTINO QUIRA"}));

    const auto rows = ws.Rows("SELECT * FROM ARTICOLI_TEMP ORDER BY ID");
    ASSERT_EQ(rows.size(), 2u);
    for (const QVariantList& r : rows) {
        ASSERT_EQ(r.size(), 21);
        // Every article row carries, in column 0, the id generated for its header row.
        EXPECT_EQ(r[0].toInt(), id.toInt());
    }
    const QVariantList& a = rows[0];
    const QStringList texts = {a[2].toString(), a[3].toString(), a[4].toString(), a[5].toString(),
                               a[6].toString(), a[7].toString(), a[8].toString(), a[9].toString(),
                               a[10].toString(), a[13].toString(), a[14].toString(), a[15].toString(),
                               a[16].toString(), a[17].toString(), a[18].toString(), a[19].toString(),
                               a[20].toString()};
    // Blanks are kept where the file has them, as in "  P'1", "12    " and " 1    "; the EAN of
    // blanks comes back as empty text.
    EXPECT_EQ(texts, QStringList({"AB", "  P'1", "", QString::fromUtf8("Presa l'€uro \"bipolare\" città"), "00012",
                                  "00001", "00001", "12    ", "A", " 1    ", "EUR", "M", "0", "N", "20251201",
                                  "SC1", "ST1"}));
    EXPECT_FALSE(a[4].isNull()) << "a blank EAN is the empty text";
    // Prices are eleven digits with two implied decimals: 00000000150 is 150 / 100 = 1.5 and
    // 00001234567 is 12345.67.
    EXPECT_EQ(a[11].toDouble(), 1.5);
    EXPECT_EQ(a[12].toDouble(), 12345.67);
    // Eleven zeros store the number 0.0, not NULL; only eleven blanks give NULL.
    EXPECT_EQ(rows[1][11].toDouble(), 0.0);
    EXPECT_FALSE(rows[1][11].isNull());
    EXPECT_TRUE(rows[1][12].isNull()) << "eleven blanks are no price";
    // A numeric comparison finds only the 1.5 price, which would not hold if prices were stored as
    // text.
    EXPECT_EQ(ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP WHERE PREZZO_GROSSISTA > 1.4").toInt(), 1)
        << "prices are stored as numbers";
    // Progress always ends exactly at 100 once the import is done.
    EXPECT_EQ(window.progressValues.back(), 100.0f);
}

TEST_P(Import, OverwriteReplacesEveryMatchingListAndItsArticles)
{
    // Run with 3 new articles and with 0, so an overwrite with an empty list must still remove the
    // articles it replaces.
    for (int newArticles : {3, 0}) {
        SCOPED_TRACE(newArticles);
        Workspace fresh(GetParam());
        FakeImportWindow w;
        ExchangeImporter imp(w, w, w);
        // Every load reuses the name l.txt, so the file name plays no part in whether a list
        // counts as already loaded.
        auto load = [&](const testkit::PriceListFile& f, bool caricato) {
            const QString path = fresh.AddImportFile("l.txt", f.Bytes());
            return imp.ImportPriceList("l.txt", caricato, double(QFileInfo(path).size()) / 1024.0);
        };
        ASSERT_TRUE(load(PriceList("ABC", 2, "11111111111"), false).Imported());
        // Same producer, number and date but another VAT number, with loaded flag false: added
        // beside the first, no question.
        ASSERT_TRUE(load(PriceList("ABC", 1, "22222222222"), false).Imported()) << "another VAT number: added";
        // Same producer and number on another date: four headers in all, including XYZ's.
        testkit::PriceListFile otherDate = PriceList("ABC", 1);
        otherDate.header.date = QStringLiteral("20250101");
        ASSERT_TRUE(load(otherDate, false).Imported());
        ASSERT_TRUE(load(PriceList("XYZ", 1), false).Imported());
        EXPECT_EQ(fresh.Count("ARTICOLI_TEMP_TES"), 4);
        // Highest id before the overwrite: the replacing header must get a new, larger id, not
        // reuse an old one.
        const QVariant oldMax = fresh.Scalar("SELECT MAX(IdListino) FROM ARTICOLI_TEMP_TES");

        w.answer = true;
        // Loaded flag true and reply Yes: the importer asks once, then replaces.
        const ImportOutcome out = load(PriceList("ABC", newArticles, "33333333333"), true);
        ASSERT_TRUE(out.Imported()) << out.message.toStdString();
        ASSERT_EQ(w.questions.size(), 1u);
        EXPECT_EQ(w.questions[0].prompt, QString::fromUtf8("ATTENZIONE: Listino già caricato. Sovrascrivere i dati ?\n\n"
                                                           "File: l.txt\nProduttore: ABC - ABC\n"
                                                           "Listino nr 000001 del 01/01/2026"));
        // The overwrite question for a price list carries no title, unlike the family question.
        EXPECT_EQ(w.questions[0].title, "");

        const auto headers =
            fresh.Rows("SELECT IdListino, PRODUTTORE, P_IVA, DECORRENZA FROM ARTICOLI_TEMP_TES ORDER BY IdListino");
        // Four headers minus two replaced plus the new one leaves three; the new header sorts last
        // by id.
        ASSERT_EQ(headers.size(), 3u);
        EXPECT_EQ(headers[2][2].toString(), "33333333333");
        EXPECT_GT(headers[2][0].toInt(), oldMax.toInt());
        // Article rows whose header is gone must be deleted with it.
        EXPECT_EQ(fresh.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP WHERE IdListino NOT IN "
                               "(SELECT IdListino FROM ARTICOLI_TEMP_TES)")
                      .toInt(),
                  0)
            << "no orphaned articles";
        // Five old articles minus the three of the two replaced lists leaves two, plus the new
        // file's articles.
        EXPECT_EQ(fresh.Count("ARTICOLI_TEMP"), 2 + newArticles);
        EXPECT_EQ(fresh.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP WHERE IdListino = ?", {headers[2][0]}).toInt(),
                  newArticles);
    }
}

TEST_P(Import, NoToTheOverwriteChangesNothing)
{
    // A list of two articles is loaded first so the next file finds it loaded.
    ASSERT_TRUE(importList("l.txt", PriceList("ABC", 2), false).Imported());
    const QStringList before = DatabaseSnapshot(ws);
    window.answer = false;
    // Progress is cleared so only the second import's values are checked.
    window.progressValues.clear();
    const ImportOutcome out = importList("l.txt", PriceList("ABC", 5), true);
    EXPECT_TRUE(out.Declined());
    EXPECT_EQ(DatabaseSnapshot(ws), before);
    // Only the opening progress value 1.0 was set: the question comes before any article is read,
    // and No stops there.
    EXPECT_EQ(window.progressValues, std::vector<float>({1.0f}));
}

TEST_P(Import, NotLoadedListIsAddedBesideTheSameList)
{
    // Same list, different VAT number, loaded flag false: the second file is added beside the
    // first without a question.
    ASSERT_TRUE(importList("l.txt", PriceList("ABC", 2, "11111111111"), false).Imported());
    ASSERT_TRUE(importList("l.txt", PriceList("ABC", 2, "22222222222"), false).Imported());
    EXPECT_TRUE(window.questions.empty());
    EXPECT_EQ(headerCount(), 2);
    EXPECT_EQ(articleCount(), 4);
}

TEST_P(Import, ProgressAdvancesByTheFileSize)
{
    // lastBeforeEnd is the progress after the last article, just before the final 100.
    struct Case {
        int articles;
        float lastBeforeEnd;
    };
    // Each article adds 17 divided by the file size in KB, from a start of 1. With 100 articles
    // the file is 101 records of 179 bytes, 18079 bytes or 17.655 KB, so 1 + 100 × 17 / 17.655 ≈
    // 97.29. With 1 article, 358 bytes gives 1 + 17 / 0.3496 ≈ 49.626.
    for (const Case& c : {Case{100, 97.29f}, Case{1, 49.626f}}) {
        SCOPED_TRACE(c.articles);
        window.progressValues.clear();
        ASSERT_TRUE(importList(QStringLiteral("p%1.txt").arg(c.articles), PriceList("P" + QString::number(c.articles), c.articles), false)
                        .Imported());
        const auto& v = window.progressValues;
        // One value to open, one per article, one closing value of 100.
        ASSERT_EQ(v.size(), size_t(c.articles) + 2);
        EXPECT_EQ(v.front(), 1.0f);
        EXPECT_NEAR(v[v.size() - 2], c.lastBeforeEnd, 0.01);
        EXPECT_EQ(v.back(), 100.0f);
        if (c.articles == 100)
            EXPECT_NEAR(v[1] - v[0], 17.0 / (18079.0 / 1024.0), 1e-4);
    }
}

TEST_P(Import, BlankBrandAndEndMarkerArePassedOver)
{
    testkit::PriceListFile f = PriceList("ABC", 3);
    // The middle article loses its brand; a blank brand is skipped, not taken as the end of the
    // data.
    f.articles[1].brand = QString();
    // An end-of-data marker after the last article must not be read as another record.
    f.endMarker = true;
    const ImportOutcome out = importList("l.txt", f, false);
    ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    // rowsWritten is 3: the header plus the two articles that remain.
    EXPECT_EQ(out.rowsWritten, 3);
    const auto rows = ws.Rows("SELECT PRODOTTO FROM ARTICOLI_TEMP ORDER BY ID");
    ASSERT_EQ(rows.size(), 2u);
    // ABC-1, the article with no brand, is missing between ABC-0 and ABC-2.
    EXPECT_EQ(rows[0][0].toString(), "ABC-0");
    EXPECT_EQ(rows[1][0].toString(), "ABC-2");
}

TEST_P(Import, RejectedFilesLeaveTheDatabaseAsItWas)
{
    // Each file would overwrite the loaded list of ABC; each is rejected.
    struct Case {
        // Each case spoils a fresh 700-article file in one way; expected is text the failure
        // message must contain.
        const char* name;
        std::function<void(testkit::PriceListFile&)> spoil;
        QString expected;
    };
    // Article index 400 is record 402 and index 600 is record 602, the header being record 1. The
    // bad price is shown padded to its eleven-byte field.
    const std::vector<Case> cases = {
        {"header without producer code", [](testkit::PriceListFile& f) { f.header.producer = QString(); },
         QStringLiteral("Record 1: l'intestazione del listino non ha il codice produttore")},
        {"price that is not 11 digits", [](testkit::PriceListFile& f) { f.articles[400].wholesale = QStringLiteral("12,50"); },
         QStringLiteral("Record 402: il prezzo grossista \"12,50      \" non è un numero di 11 cifre")},
        {"database rejects an insert", [](testkit::PriceListFile& f) { f.articles[600].product = QStringLiteral("BOOM"); },
         QStringLiteral("Record 602: ")},
        {"truncated last record", [](testkit::PriceListFile&) {}, QStringLiteral("record incompleto")},
    };
    // A three-article ABC list already loaded: every spoiled file would overwrite it after a Yes.
    ASSERT_TRUE(importList("vecchio.txt", PriceList("ABC", 3), false).Imported());
    addFamily("FAM_SCONTI", {"ABC", "AB1", "F1", "Uno"});
    // Inserts of an article with product BOOM are refused by the database, failing a file deep
    // inside it.
    FailInsertsWhere(ws, "ARTICOLI_TEMP", "PRODOTTO", "BOOM");
    const QStringList before = DatabaseSnapshot(ws);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 700 articles put the spoiled records well past the start, so many rows are written
        // before the failure and must all be rolled back.
        testkit::PriceListFile f = PriceList("ABC", 700);
        c.spoil(f);
        QByteArray bytes = f.Bytes();
        // The truncated case chops 50 bytes off the end, leaving the last record incomplete.
        if (c.expected.startsWith("record incompleto"))
            bytes.chop(50);
        ws.AddImportFile("nuovo.txt", bytes);
        window.answer = true;
        // Size taken from the bytes in memory, and loaded flag true with reply Yes, so each
        // failure happens after old data could already have been deleted.
        const ImportOutcome out = importer.ImportPriceList("nuovo.txt", true, bytes.size() / 1024.0);
        ASSERT_TRUE(out.Failed());
        EXPECT_TRUE(out.message.contains("\"nuovo.txt\"")) << out.message.toStdString();
        EXPECT_TRUE(out.message.contains(c.expected)) << out.message.toStdString();
        // For the database's own refusal, the message carries the database's reason after the
        // record number.
        if (c.expected.startsWith("Record 602"))
            EXPECT_TRUE(out.message.contains("inserimento rifiutato dalla prova")) << out.message.toStdString();
        // Whatever the failure and however far the import got, the database matches the snapshot.
        EXPECT_EQ(DatabaseSnapshot(ws), before);
    }
    // A file that cannot be opened.
    const ImportOutcome missing = importer.ImportPriceList("assente.txt", false, 1.0);
    ASSERT_TRUE(missing.Failed());
    EXPECT_TRUE(missing.message.contains("assente.txt"));
    EXPECT_EQ(DatabaseSnapshot(ws), before);

    // The next file still loads.
    ASSERT_TRUE(importList("altro.txt", PriceList("XYZ", 2), false).Imported());
    // The next file loads: the failures left no open transaction, giving two headers, ABC's and
    // XYZ's.
    EXPECT_EQ(headerCount(), 2);
}

TEST_P(Import, DamagedFilesAreRefusedBeforeAnyQuestion)
{
    // Every file would replace loaded data of ABC; each is refused whole,
    // before the overwrite question, with the record and the fault named.
    enum Kind { Discounts, Statistical, Prices };
    // Turns every CR LF into a bare LF.
    const auto withoutCr = [](QByteArray b) { return b.replace("\r\n", "\n"); };
    // A NUL byte at a position (from 1) of a record (from 1).
    const auto withNul = [](QByteArray b, int length, int record, int position) {
        // Record and position count from 1: for record 3, position 40 of a 179-byte record, the
        // byte at index 2 × 179 + 39 = 397 is overwritten.
        b[(record - 1) * length + position - 1] = '\0';
        return b;
    };
    const auto families = [](const char* kind) {
        FamilyFile f{.kind = QString::fromLatin1(kind)};
        for (int i = 0; i < 5; ++i)
            f.rows.push_back({"ABC", "AB1", QStringLiteral("N%1").arg(i), QStringLiteral("Nuova %1").arg(i)});
        return f.Bytes();
    };
    const QByteArray discounts = families("FAMIGLIE DI SCONTO");
    const QByteArray statistical = families("FAMIGLIE STATISTICHE");
    const QByteArray prices = PriceList("ABC", 5).Bytes();
    testkit::PriceListFile badDate = PriceList("ABC", 5);
    badDate.header.date = QStringLiteral("2026AB10");
    testkit::PriceListFile badDay = PriceList("ABC", 5);
    badDay.header.date = QStringLiteral("20260231");
    // Record lengths, including CR LF: 179 bytes for a price list record, 96 for a family record.
    const int R = 179, F = 96;
    struct Case {
        const char* name;
        Kind kind;
        QByteArray bytes;
        QString expected;
    };
    // Offsets are computed from the record lengths: remove(3 * R + 40, 1) cuts a byte inside the
    // fourth record (header plus three articles), so the misplaced line end is reported on record
    // 4. remove(4 * R - 2, 1) drops the CR that closes record 4, leaving a bare LF. Cutting 12
    // bytes from a file ending in a full 179-byte record leaves 167.
    const std::vector<Case> cases = {
        {"article one byte short", Prices, QByteArray(prices).remove(3 * R + 40, 1),
         "Record 4: il fine riga del record non è dove termina un record di 179 byte"},
        {"article one byte long", Prices, QByteArray(prices).insert(2 * R + 40, 'X'),
         "Record 3: il fine riga del record non è dove termina un record di 179 byte"},
        {"price list with LF line ends", Prices, withoutCr(prices),
         "Record 1: il file ha i fine riga LF invece di CR LF"},
        {"one article with an LF line end", Prices, QByteArray(prices).remove(4 * R - 2, 1),
         "Record 4: il record termina con LF invece di CR LF"},
        {"last article one byte short", Prices, QByteArray(prices).remove(5 * R + 40, 1),
         "Record 6: il fine riga del record non è dove termina un record di 179 byte"},
        {"last article two bytes short", Prices, QByteArray(prices).remove(5 * R + 40, 2),
         "Record 6: il fine riga del record non è dove termina un record di 179 byte"},
        {"last article cut without its line end", Prices, QByteArray(prices).chopped(12),
         "Record 6: record incompleto (167 byte invece di 179)"},
        {"effective date with letters", Prices, badDate.Bytes(),
         "Record 1: il campo DECORRENZA dell'intestazione (\"2026AB10\") non è una data valida"},
        {"effective date of no day", Prices, badDay.Bytes(), "il campo DECORRENZA dell'intestazione (\"20260231\")"},
        {"discount family one byte short", Discounts, QByteArray(discounts).remove(2 * F + 30, 1),
         "Record 3: il fine riga del record non è dove termina un record di 96 byte"},
        {"discount family one byte long", Discounts, QByteArray(discounts).insert(F + 30, ' '),
         "Record 2: il fine riga del record non è dove termina un record di 96 byte"},
        {"discount families with LF line ends", Discounts, withoutCr(discounts),
         "Record 1: il file ha i fine riga LF invece di CR LF"},
        {"statistical family one byte short", Statistical, QByteArray(statistical).remove(4 * F + 10, 1),
         "Record 5: il fine riga del record non è dove termina un record di 96 byte"},
        {"last discount family two bytes short", Discounts, QByteArray(discounts).remove(5 * F + 30, 2),
         "Record 6: il fine riga del record non è dove termina un record di 96 byte"},
        {"statistical families with LF line ends", Statistical, withoutCr(statistical),
         "Record 1: il file ha i fine riga LF invece di CR LF"},
        // Cut by an interrupted copy.
        {"price list cut in its header's description", Prices, prices.left(60),
         "Record 1: record incompleto (60 byte invece di 179)"},
        {"price list cut in its header's reserved bytes", Prices, prices.left(100),
         "Record 1: record incompleto (100 byte invece di 179)"},
        {"discount families cut in their header", Discounts, discounts.left(50),
         "Record 1: record incompleto (50 byte invece di 96)"},
        {"last discount family cut without its line end", Discounts, discounts.chopped(20),
         "Record 6: record incompleto (76 byte invece di 96)"},
        // A NUL byte, in whatever field.
        {"NUL in a price list's header", Prices, withNul(prices, R, 1, 60),
         "Record 1: il record contiene un byte nullo (NUL) in posizione 60"},
        {"NUL in a price list header's reserved bytes", Prices, withNul(prices, R, 1, 150),
         "Record 1: il record contiene un byte nullo (NUL) in posizione 150"},
        {"NUL in an article's description", Prices, withNul(prices, R, 3, 40),
         "Record 3: il record contiene un byte nullo (NUL) in posizione 40"},
        {"price list ending in a block of zeros", Prices, prices + QByteArray(64, '\0'),
         "Record 7: il record contiene un byte nullo (NUL) in posizione 1"},
        {"NUL in a discount family's description", Discounts, withNul(discounts, F, 3, 30),
         "Record 3: il record contiene un byte nullo (NUL) in posizione 30"},
        {"NUL in a discount families' header", Discounts, withNul(discounts, F, 1, 50),
         "Record 1: il record contiene un byte nullo (NUL) in posizione 50"},
        {"NUL in a statistical family's producer code", Statistical, withNul(statistical, F, 2, 2),
         "Record 2: il record contiene un byte nullo (NUL) in posizione 2"},
        {"NUL in a statistical family's code", Statistical, withNul(statistical, F, 4, 10),
         "Record 4: il record contiene un byte nullo (NUL) in posizione 10"},
    };
    // ABC has data in all three tables, so every damaged file would reach the overwrite question
    // if the check came later.
    ASSERT_TRUE(importList("vecchio.txt", PriceList("ABC", 3), false).Imported());
    addFamily("FAM_SCONTI", {"ABC", "AB1", "F1", "Vecchia"});
    addFamily("FAM_STATISTICHE", {"ABC", "AB1", "S1", "Vecchia"});
    const QStringList before = DatabaseSnapshot(ws);
    // The reply is Yes, so an overwrite would go through if any question were asked; the empty
    // question list proves the file was refused before.
    window.answer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Questions are cleared each case so one case's question cannot hide another's.
        window.questions.clear();
        ws.AddImportFile("danneggiato.txt", c.bytes);
        // The tab follows the reader: 0 discounts, 1 statistical, 2 price list.
        window.tab = c.kind == Statistical ? 1 : c.kind == Discounts ? 0 : 2;
        const ImportOutcome out = c.kind == Discounts ? importer.ImportDiscountFamilies("danneggiato.txt", true)
                                  : c.kind == Statistical
                                      ? importer.ImportStatisticalFamilies("danneggiato.txt", true)
                                      : importer.ImportPriceList("danneggiato.txt", true, c.bytes.size() / 1024.0);
        ASSERT_TRUE(out.Failed());
        EXPECT_TRUE(out.message.contains("\"danneggiato.txt\"")) << out.message.toStdString();
        EXPECT_TRUE(out.message.contains(c.expected)) << out.message.toStdString();
        // A damaged file is refused whole before the question, not after it is asked.
        EXPECT_TRUE(window.questions.empty());
        EXPECT_EQ(DatabaseSnapshot(ws), before);
    }

    // The same files undamaged load; a missing last line end and a trailing
    // end marker are no misalignment.
    testkit::PriceListFile ended = PriceList("ABC", 5);
    ended.endMarker = true;
    // The undamaged file, the same without its final CR LF, and one with an end marker must all
    // load.
    for (const QByteArray& good : {prices, QByteArray(prices).chopped(2), ended.Bytes()}) {
        ws.AddImportFile("buono.txt", good);
        const ImportOutcome out = importer.ImportPriceList("buono.txt", false, good.size() / 1024.0);
        ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    }
    // A family file missing its last line end also loads; all five families replace ABC's old row
    // F1.
    ws.AddImportFile("buono.txt", QByteArray(discounts).chopped(2));
    ASSERT_TRUE(importer.ImportDiscountFamilies("buono.txt", false).Imported());
    EXPECT_EQ(FamilyRows(ws, "FAM_SCONTI").size(), 5);
}

TEST_P(Import, EachReaderRefusesAFileOfAnotherKindBeforeAnyQuestion)
{
    // Readers in the same order as wanted[] below, so the enum doubles as the index of the kind
    // each reader expects.
    enum Reader { Discounts, Statistical, Prices };
    const auto family = [](const char* kind) {
        return FamilyFile{.kind = QString::fromUtf8(kind), .rows = {{"ABC", "AB1", "N1", "Nuova"}}}.Bytes();
    };
    // The kind in lower case is refused: the kind must match exactly, case included.
    testkit::PriceListFile lowerCase = PriceList("ABC", 2);
    lowerCase.header.kind = QStringLiteral("listino quira");
    struct Case {
        Reader reader;
        QByteArray bytes;
        const char* found;
    };
    const std::vector<Case> cases = {
        {Statistical, family("FAMIGLIE DI SCONTO"), "FAMIGLIE DI SCONTO"},
        {Discounts, family("FAMIGLIE STATISTICHE"), "FAMIGLIE STATISTICHE"},
        {Discounts, PriceList("ABC", 2).Bytes(), "LISTINO QUIRA"},
        {Statistical, family("FAMIGLIE QUALSIASI"), "FAMIGLIE QUALSIASI"},
        {Prices, family("FAMIGLIE DI SCONTO"), "FAMIGLIE DI SCONTO"},
        {Prices, lowerCase.Bytes(), "listino quira"},
        {Prices, QByteArray(), ""},
    };
    ASSERT_TRUE(importList("vecchio.txt", PriceList("ABC", 3), false).Imported());
    addFamily("FAM_SCONTI", {"ABC", "AB1", "F1", "Vecchia"});
    addFamily("FAM_STATISTICHE", {"ABC", "AB1", "S1", "Vecchia"});
    const QStringList before = DatabaseSnapshot(ws);
    const char* const wanted[] = {"FAMIGLIE DI SCONTO", "FAMIGLIE STATISTICHE", "LISTINO QUIRA"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        window.questions.clear();
        // The tab follows the reader index, as in the damaged-file test.
        window.tab = std::int16_t(c.reader);
        ws.AddImportFile("altro.txt", c.bytes);
        const ImportOutcome out = c.reader == Discounts     ? importer.ImportDiscountFamilies("altro.txt", true)
                                  : c.reader == Statistical ? importer.ImportStatisticalFamilies("altro.txt", true)
                                                            : importer.ImportPriceList("altro.txt", true, 1.0);
        ASSERT_TRUE(out.Failed());
        EXPECT_TRUE(out.message.contains("\"altro.txt\"")) << out.message.toStdString();
        // The message names the kind found and the kind the reader wanted, both as record 1.
        EXPECT_TRUE(out.message.contains(QStringLiteral("Record 1: il file è di tipo \"%1\", non \"%2\"")
                                             .arg(QString::fromUtf8(c.found), QString::fromUtf8(wanted[c.reader]))))
            << out.message.toStdString();
        EXPECT_TRUE(window.questions.empty());
        // Nothing is asked and nothing is written for a file of the wrong kind.
        EXPECT_EQ(DatabaseSnapshot(ws), before);
    }
}

TEST_P(Import, ListsLongerThanSixteenBitsLoadWhole)
{
    // 33000 articles is past the signed 16-bit range, so a 16-bit counter of records or ids would
    // wrap before the end.
    const int n = 33000;
    const ImportOutcome out = importList("grande.txt", PriceList("BIG", n), false);
    ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    // The header counts as one written row on top of the articles.
    EXPECT_EQ(out.rowsWritten, n + 1);
    EXPECT_EQ(articleCount(), n);
    // The article with the highest ID is the file's last, BIG-32999, so none were dropped.
    EXPECT_EQ(ws.Scalar("SELECT PRODOTTO FROM ARTICOLI_TEMP WHERE ID = (SELECT MAX(ID) FROM ARTICOLI_TEMP)").toString(),
              QStringLiteral("BIG-%1").arg(n - 1));
}

// SQLite numbers price lists past 2^31 - 1 once that many were ever loaded:
// the articles carry their list's number whole.
TEST(ImportPast32Bits, ArticlesAreLinkedToTheirListsWholeNumber)
{
    Workspace ws(Engine::Sqlite);
    // The sequence is set past the 32-bit range, so SQLite's next AUTOINCREMENT value for the
    // header table is 4294967301.
    ws.Exec("INSERT INTO sqlite_sequence (name, seq) VALUES ('ARTICOLI_TEMP_TES', 4294967300)");
    FakeImportWindow window;
    ExchangeImporter importer(window, window, window);
    const QString path = ws.AddImportFile("listino.txt", PriceList("BIG", 2).Bytes());
    const ImportOutcome out = importer.ImportPriceList("listino.txt", false, double(QFileInfo(path).size()) / 1024.0);
    ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    EXPECT_EQ(ws.Scalar("SELECT IdListino FROM ARTICOLI_TEMP_TES").toLongLong(), 4294967301LL);
    // Both articles must carry the full 64-bit id, not a truncated one.
    EXPECT_EQ(ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP WHERE IdListino = 4294967301").toInt(), 2);
}

// The import tool run as a user runs it: when its commit goes unanswered it
// says so and exits with a status of its own, not that of a file left out.
TEST_P(Import, TheToolExitsWithItsOwnStatusWhenItsCommitWentUnanswered)
{
    // Only a server session can lose the reply to a commit; an SQLite file cannot.
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "a commit goes unanswered over a server session only";
#ifndef VQ_IMPORT_TOOL
    GTEST_SKIP() << "the tools are not built (VQ_BUILD_BENCH is off)";
#else
    const QString file = ws.AddImportFile("listino.txt", PriceList("ABC", 3).Bytes());
    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    // For this scope, connections go through the proxy's host, so the proxy sees every byte
    // exchanged.
    const PgHostScope through(proxy.host());
    // The proxy lets the commit reach the server, then cuts the session before the reply comes
    // back.
    proxy.CutAfterCommit();
    QProcess tool;
    // The tool is started as a separate process, given the database as "pg:" plus the workspace's
    // database name without its four-character ending, and the file path.
    tool.start(QStringLiteral(VQ_IMPORT_TOOL), {"pg:" + ws.dbFileName().chopped(4), file});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_TRUE(proxy.HasCut());
    // Status 3 tells this in-doubt case apart from other failures; the test for another desk's
    // lock below expects 1.
    EXPECT_EQ(tool.exitCode(), 3) << said.toStdString();
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("Non si sa se il file \"listino.txt\" sia stato importato")))
        << said.toStdString();
    // The server did commit: the header and the three articles are there even though the tool
    // could not know it.
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 1) << "the server committed";
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 3);
#endif
}

// A session cut anywhere in an import, from its connection to its commit,
// at every 50 bytes from the server: the file is not loaded (or is said in
// doubt at the commit), and the line after the file's always says why, as a
// lost server, even where Qt's driver gives no words (its catalogue queries);
// never an empty reason, a statement alone or an empty pair of brackets.
TEST_P(Import, AnImportCutAnywhereSaysTheServerWasLost)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "a server session only";
    const testkit::PriceListFile list = PriceList("ABC", 3);
    bool wholeAtLast = false;
    // The cut point moves 50 server bytes at a time until an import finishes without a cut, capped
    // at 20000 bytes.
    for (qint64 bytes = 0; bytes < 20000 && !wholeAtLast; bytes += 50) {
        SCOPED_TRACE(testing::Message() << "cut after " << bytes << " bytes");
        ImportOutcome out;
        bool cut = false;
        {
            // The proxy and the host scope live in this inner block, so both end before the
            // outcome is checked.
            PgProxy proxy;
            ASSERT_TRUE(proxy.IsValid());
            const PgHostScope through(proxy.host());
            // The session is cut after this many bytes from the server, at connection, catalogue
            // queries, inserts or commit alike.
            proxy.CutAfterServerBytes(bytes);
            out = importList("listino.txt", list, false);
            cut = proxy.HasCut();
        }
        // No cut means the import ended before the cut point: it must have loaded, and later cut
        // points would change nothing.
        if (!cut) {
            EXPECT_TRUE(out.Imported()) << out.message.toStdString();
            wholeAtLast = true;
            break;
        }
        ASSERT_FALSE(out.Imported());
        const QStringList lines = out.message.split(u'\n');
        // The message has at least two lines: the file's line, then the reason.
        ASSERT_GE(lines.size(), 2) << out.message.toStdString();
        // The reason line must have words, not be blank or start with a bracket, as when the
        // driver gives no text.
        EXPECT_FALSE(lines[1].trimmed().isEmpty() || lines[1].startsWith(u'(')) << out.message.toStdString();
        EXPECT_TRUE(out.message.contains(QString::fromUtf8("non risponde, o il collegamento con esso si è interrotto")))
            << out.message.toStdString();
        // No empty "()" and no blank line, which would show an empty driver text put into the
        // message.
        EXPECT_FALSE(out.message.contains(QStringLiteral("()")) || out.message.contains(QStringLiteral("\n\n")))
            << out.message.toStdString();
        // Unless the failure was at the commit and so in doubt, nothing may have been written.
        if (!out.InDoubt())
            EXPECT_EQ(headerCount(), 0);
        // Both tables are emptied so the next cut point starts from the same state.
        ws.Exec("DELETE FROM ARTICOLI_TEMP");
        ws.Exec("DELETE FROM ARTICOLI_TEMP_TES");
    }
    // The loop ended through the uncut run, proving every cut point up to the end of the import
    // was tried.
    EXPECT_TRUE(wholeAtLast) << "the cuts reached the end of the import";
}

// The tool's own look-up of whether the list is loaded meets another desk's
// lock as any statement does: it says so naming the file, as its other
// failures do, and loads nothing.
TEST_P(Import, TheToolNamesTheFileWhenItsOwnLookUpWaitsTooLong)
{
#ifndef VQ_IMPORT_TOOL
    GTEST_SKIP() << "the tools are not built (VQ_BUILD_BENCH is off)";
#else
    // SQLite is passed as a file path, PostgreSQL as "pg:" plus the database name.
    const bool sqlite = GetParam() == Engine::Sqlite;
    const QString file = ws.AddImportFile("listino.txt", PriceList("ABC", 3).Bytes());
    const QString database = sqlite ? DbLocation() : "pg:" + ws.dbFileName().chopped(4);
    QProcess tool;
    {
        // A second named connection plays another desk; it is removed by name after its block
        // ends, once no QSqlDatabase copy of it remains.
        QSqlDatabase other = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", "altra postazione");
        // For PostgreSQL, mid(3) strips the "pg:" prefix to get the plain database name.
        other.setDatabaseName(sqlite ? database : database.mid(3));
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        // On SQLite an exclusive transaction locks the whole file; on PostgreSQL a plain BEGIN
        // opens the transaction the table lock needs.
        ASSERT_TRUE(hold.exec(sqlite ? "BEGIN EXCLUSIVE" : "BEGIN"));
        // Short-circuit: on SQLite the BEGIN EXCLUSIVE is already enough; on PostgreSQL the header
        // table is locked so that even the tool's read of whether the list is loaded must wait.
        ASSERT_TRUE(sqlite || hold.exec("LOCK TABLE ARTICOLI_TEMP_TES IN ACCESS EXCLUSIVE MODE"));
        // The tool runs and ends while the lock is still held, so its look-up can only give up.
        tool.start(QStringLiteral(VQ_IMPORT_TOOL), {database, file});
        ASSERT_TRUE(tool.waitForFinished(60000));
        // The lock is released only after the tool has finished.
        hold.exec("ROLLBACK");
        // The query is dropped before closing the connection it uses.
        hold = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase("altra postazione");
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    // Status 1 is the ordinary failure, unlike 3 for an unanswered commit.
    EXPECT_EQ(tool.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.startsWith(file + QString::fromUtf8(": Un'altra postazione sta modificando gli stessi dati")))
        << said.toStdString();
    // The tool loaded nothing: no header rows.
    EXPECT_EQ(headerCount(), 0);
#endif
}

// Every Import test runs on each engine vqtest::Engines() lists, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, Import, ::testing::ValuesIn(vqtest::Engines()), vqtest::EngineName);

// Another program writing to the SQLite file: each import waits for its
// write lock and loads once the lock is released.
TEST(ImportWhileLocked, WaitsForAnotherProgramsWriteLock)
{
    // Kind 0 is discount families, 1 statistical families, 2 a price list: each reader must wait
    // for the lock.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        Workspace ws(Engine::Sqlite);
        FakeImportWindow window;
        ExchangeImporter importer(window, window, window);
        const QString path = ws.root() + "/" + ws.dbFileName();
        const QByteArray bytes = kind == 2 ? PriceList("ABC", 3).Bytes()
                                           : FamilyFile{.kind = kind == 1 ? QStringLiteral("FAMIGLIE STATISTICHE")
                                                                          : QStringLiteral("FAMIGLIE DI SCONTO"),
                                                        .rows = {{"ABC", "AB1", "F1", "Uno"}}}
                                                 .Bytes();
        ws.AddImportFile("f.txt", bytes);
        // The main connection reads the database once before the other program takes the lock.
        ASSERT_EQ(ws.Count("FAM_SCONTI"), 0) << "the pooled handle has read the schema";

        // The promise makes sure the other program holds the write lock before the import starts;
        // otherwise the import could run first and test nothing.
        std::promise<void> locked;
        std::thread other([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                db.setDatabaseName(path);
                db.open();
                QSqlQuery q(db);
                // BEGIN IMMEDIATE takes the write lock at once; the insert keeps it as a real
                // pending write.
                q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                q.exec(QStringLiteral("INSERT INTO PRODUTTORI (PRODUTTORE) VALUES ('ZZZ')"));
                locked.set_value();
                // The lock is held for 300 ms, so the import must wait for it rather than fail at
                // once.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                q.exec(QStringLiteral("COMMIT"));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        });
        locked.get_future().wait();
        // The family readers are called with their default second argument.
        const ImportOutcome out = kind == 0   ? importer.ImportDiscountFamilies("f.txt")
                                  : kind == 1 ? importer.ImportStatisticalFamilies("f.txt")
                                              : importer.ImportPriceList("f.txt", false, bytes.size() / 1024.0);
        // Joined before the checks so the other connection is closed and removed even if an
        // assertion fails.
        other.join();
        ASSERT_TRUE(out.Imported()) << out.message.toStdString();
        // The other program's PRODUTTORI row does not disturb the import: one family row, or three
        // articles.
        EXPECT_EQ(ws.Count(kind == 0 ? "FAM_SCONTI" : kind == 1 ? "FAM_STATISTICHE" : "ARTICOLI_TEMP"),
                  kind == 2 ? 3 : 1);
    }
}

// The server ends the program's session (a restart, a lost network) while an
// import runs: the message gives the server's reason and names no record nor
// a missing table; the driver writes nothing of its own; the next import
// reconnects.
TEST(ImportOnALostServer, TheServersReasonAndNoDriverNoise)
{
    VQ_SKIP_WITHOUT_POSTGRES();
    Workspace ws(Engine::Postgres);
    // The session ends as the first article is read, inside the import's transaction.
    struct EndingWindow : FakeImportWindow {
        std::function<void()> atFirstArticle;
        void SetValue(float v) override
        {
            FakeImportWindow::SetValue(v);
            // Values strictly between 1 and 100 come only from articles; std::exchange clears the
            // action before calling it, so it runs once.
            if (v > 1.0f && v < 100.0f && atFirstArticle)
                std::exchange(atFirstArticle, nullptr)();
        }
    } window;
    ExchangeImporter importer(window, window, window);
    const QByteArray bytes = PriceList("ABC", 3).Bytes();
    ws.AddImportFile("l.txt", bytes);
    // A first import loads the list, so the next one meets it loaded and is asked about
    // overwriting.
    ASSERT_TRUE(importer.ImportPriceList("l.txt", false, bytes.size() / 1024.0).Imported());

    // Static because the handler must be a captureless lambda to convert to a QtMessageHandler
    // function pointer, so it cannot capture a local.
    static QStringList driverMessages;
    driverMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { driverMessages << text; });
    // Backend pid of the workspace's session, read before the import starts.
    const QString pid = ws.Scalar("SELECT pg_backend_pid()").toString();
    QString killed = "not run";
    // The session is ended from a separate connection, inside the import's transaction;
    // RunStatements returns an empty text on success.
    window.atFirstArticle = [&] {
        killed = testkit::RunStatements("QPSQL", ws.dbFileName().chopped(4), {"SELECT pg_terminate_backend(" + pid + ")"});
    };
    window.answer = true;
    // Reply Yes, so the first import reaches its first article and its session is ended there.
    const ImportOutcome lost = importer.ImportPriceList("l.txt", true, bytes.size() / 1024.0);
    // The second import runs right after on the same importer: it must reconnect by itself.
    const ImportOutcome again = importer.ImportPriceList("l.txt", true, bytes.size() / 1024.0);
    // The previous handler is restored before any assertion can end the test.
    qInstallMessageHandler(previous);
    // "not run" still there would mean the first article was never reached.
    ASSERT_TRUE(killed.isEmpty()) << killed.toStdString();

    ASSERT_TRUE(lost.Failed());
    // The lost session is not blamed on a record nor on a table that seems not to exist.
    EXPECT_FALSE(lost.message.contains("Record")) << lost.message.toStdString();
    EXPECT_FALSE(lost.message.contains("non esiste")) << lost.message.toStdString();
    EXPECT_TRUE(lost.message.contains("terminat", Qt::CaseInsensitive) || lost.message.contains("connection"))
        << lost.message.toStdString();
    EXPECT_TRUE(driverMessages.isEmpty()) << driverMessages.join("\n").toStdString();

    // The reconnected import replaces the list: three articles, not six.
    ASSERT_TRUE(again.Imported()) << again.message.toStdString();
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 3);
}

// A full disk is the database's fault, not the record's where it happened.
TEST(ImportOnAFullDisk, TheDatabasesReasonWithoutARecord)
{
    Workspace ws(Engine::Sqlite);
    FakeImportWindow window;
    ExchangeImporter importer(window, window, window);
    // Current size of the database in pages.
    const int pages = ws.Scalar("SELECT page_count FROM pragma_page_count()").toInt();
    // Caps the file 20 pages past its current size, so a 5000-article list cannot fit and SQLite
    // reports the database full.
    ws.Exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 20));
    const QStringList before = DatabaseSnapshot(ws);
    const QByteArray bytes = PriceList("ABC", 5000).Bytes();
    ws.AddImportFile("l.txt", bytes);
    const ImportOutcome out = importer.ImportPriceList("l.txt", false, bytes.size() / 1024.0);
    ASSERT_TRUE(out.Failed());
    EXPECT_TRUE(out.message.contains("full")) << out.message.toStdString();
    // The full database is reported as the database's fault, with no record number, and the
    // partial import is rolled back.
    EXPECT_FALSE(out.message.contains("Record")) << out.message.toStdString();
    EXPECT_EQ(DatabaseSnapshot(ws), before);
}

} // namespace
