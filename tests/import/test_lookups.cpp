// The import window's look-ups: loaded marks and producer names.
#include "import/ImportLookups.h"
#include "platform/ado/Connection.h"
#include "support/Workspace.h"

#include <gtest/gtest.h>

using namespace vqtest;

namespace {

// Each test runs once per engine; the fixture owns a Workspace built for that engine, and gtest
// builds a new fixture for every test.
class Lookups : public ::testing::TestWithParam<Engine>
{
protected:
    Workspace ws{GetParam()};

    // Adds one price-list header row; the four arguments are the values IsPriceListLoaded matches
    // on.
    void addHeader(const QString& producer, const QString& vat, const QString& number, const QString& date)
    {
        ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, LISTINO) VALUES (?,?,?,?,?)",
                {producer, vat, number, date, "LISTINO QUIRA"});
    }
};

TEST_P(Lookups, FamilyLoadedPerTable)
{
    // ABC goes only into FAM_STATISTICHE and O'K only into FAM_SCONTI, so the kind argument shows
    // which table it reads: 1 reads FAM_STATISTICHE and 0 reads FAM_SCONTI.
    ws.Exec("INSERT INTO FAM_STATISTICHE VALUES (?,?,?,?)", {"ABC", "AB1", "F1", "Uno"});
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"O'K", "OK1", "F1", "Uno"});
    EXPECT_EQ(IsFamilyLoaded("ABC", 0), "0");
    EXPECT_EQ(IsFamilyLoaded("ABC", 1), "1");
    // The quote in O'K must reach the query as a bound value for the row to be found.
    EXPECT_EQ(IsFamilyLoaded("O'K", 0), "1") << "values are bound, not spliced";
    EXPECT_EQ(IsFamilyLoaded("XYZ", 1), "0");
}

TEST_P(Lookups, PriceListLoadedNeedsAllFourValues)
{
    addHeader("ABC", "01234567890", "000001", "20260101");
    // Each later line changes exactly one of the four values, so each must fail on its own.
    EXPECT_EQ(IsPriceListLoaded("ABC", "000001", "20260101", "01234567890"), "1");
    EXPECT_EQ(IsPriceListLoaded("ABC", "000001", "20260101", "99999999999"), "0");
    EXPECT_EQ(IsPriceListLoaded("ABC", "000002", "20260101", "01234567890"), "0");
    EXPECT_EQ(IsPriceListLoaded("ABC", "000001", "20260102", "01234567890"), "0");
    // A shorter producer code that is a prefix of the stored one must not match.
    EXPECT_EQ(IsPriceListLoaded("AB", "000001", "20260101", "01234567890"), "0");
}

TEST_P(Lookups, ProducerNameAndDate)
{
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE, DECORRENZA) VALUES (?,?,?)",
            {"ABC", QString::fromUtf8("Elettrica dell'Adige"), QDate(2026, 1, 31)});
    // Two rows for one code: either name is accepted, since the test fixes no order between them.
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"TWO", "Primo nome"});
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"TWO", "Secondo nome"});
    // A typed null QString becomes a SQL NULL, not an empty string.
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"NUL", QVariant(QMetaType::fromType<QString>())});
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"NUL", "Nome vero"});

    EXPECT_EQ(GetProducerDescription("ABC"), QString::fromUtf8("Elettrica dell'Adige"));
    const QString two = GetProducerDescription("TWO");
    EXPECT_TRUE(two == "Primo nome" || two == "Secondo nome") << two.toStdString();
    EXPECT_EQ(GetProducerDescription("NUL"), "Nome vero") << "a Null name does not hide the other";
    EXPECT_EQ(GetProducerDescription("ZZZ"), "");
    // Only the date prefix is checked, because the text may carry a time part.
    EXPECT_TRUE(GetProducerDecorrenza("ABC").startsWith("2026-01-31")) << GetProducerDecorrenza("ABC").toStdString();
    // TWO's rows have no DECORRENZA, and that reads as an empty string, as an unknown code does.
    EXPECT_EQ(GetProducerDecorrenza("TWO"), "");
    EXPECT_EQ(GetProducerDecorrenza("ZZZ"), "");
}

// A whole folder's look-ups in a fixed number of statements, answering as
// the look-ups of one file do; also for more producers than one statement
// lists by value.
TEST_P(Lookups, AFolderIsAnsweredAtOnceAsFileByFile)
{
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"ABC", "Alfa"});
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"NUL", QVariant(QMetaType::fromType<QString>())});
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"NUL", "Nome vero"});
    // NON has only a NULL name, so both look-ups must give an empty string for it.
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"NON", QVariant(QMetaType::fromType<QString>())});
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F1", "Uno"});
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F2", "Due"});
    ws.Exec("INSERT INTO FAM_STATISTICHE VALUES (?,?,?,?)", {"O'K", "OK1", "F1", "Uno"});
    addHeader("ABC", "01234567890", "000001", "20260101");
    addHeader("O'K", "01234567890", "000002", "20260101");
    // This header has a NULL VAT number and no LISTINO, to test against an empty VAT argument.
    ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA) VALUES (?,?,?,?)",
            {"NUL", QVariant(QMetaType::fromType<QString>()), "000003", "20260101"});

    // The list holds a duplicate (ABC), an empty code, a lowercase twin (abc) and a code absent
    // everywhere (ZZZ).
    QStringList few = {"ABC", "O'K", "NUL", "NON", "ZZZ", "ABC", "", "abc"};
    QStringList many = few;
    // Adds 1500 codes of three base-36 digits, e.g. 0 gives "000" and 36 gives "010". None of them
    // is in the tables.
    for (int i = 0; i < 1500; ++i)
        many << QStringLiteral("%1").arg(i, 3, 36, QLatin1Char('0')).toUpper();
    // Each entry is number, date, VAT; the third has an empty VAT to meet the NULL row.
    const std::vector<QStringList> lists = {{"000001", "20260101", "01234567890"}, {"000002", "20260101", "01234567890"},
                                    {"000003", "20260101", ""},            {"000001", "20260102", "01234567890"}};
    for (const QStringList& producers : {few, many}) {
        SCOPED_TRACE(producers.size());
        // Kinds 0 and 1 select a family table and 2 selects price lists; only the matching query
        // is compared below.
        for (std::int16_t kind : {0, 1, 2}) {
            const quint64 before = ado::StatementsRun();
            const FolderLookups folder(kind, producers);
            // Two statements whatever the list length, also for the 1508-code list.
            EXPECT_EQ(ado::StatementsRun() - before, 2u) << "statements for one list";
            for (const QString& code : few) {
                SCOPED_TRACE(code.toStdString());
                // Both lists are checked only on the codes in few, and the folder answer must
                // equal the single-file look-up.
                EXPECT_EQ(folder.ProducerDescription(code), GetProducerDescription(code));
                if (kind < 2)
                    EXPECT_EQ(folder.FamilyLoaded(code), IsFamilyLoaded(code, kind) == "1");
                else
                    for (const QStringList& l : lists)
                        EXPECT_EQ(folder.PriceListLoaded(code, l[0], l[1], l[2]), IsPriceListLoaded(code, l[0], l[1], l[2]) == "1");
            }
        }
    }
    const FolderLookups prices(2, few);
    EXPECT_EQ(prices.ProducerDescription("NUL"), "Nome vero");
    EXPECT_EQ(prices.ProducerDescription("NON"), "");
    EXPECT_TRUE(prices.PriceListLoaded("O'K", "000002", "20260101", "01234567890"));
    EXPECT_FALSE(prices.PriceListLoaded("NUL", "000003", "20260101", "")) << "a Null VAT number matches nothing";
    EXPECT_TRUE(FolderLookups(0, few).FamilyLoaded("ABC"));
    // The folder's match is case-sensitive, as the single-file look-up is.
    EXPECT_FALSE(FolderLookups(0, few).FamilyLoaded("abc"));
    EXPECT_TRUE(FolderLookups(1, few).FamilyLoaded("O'K"));
}

// Names each instantiation with EngineName, so failures show which engine they came from.
INSTANTIATE_TEST_SUITE_P(Engines, Lookups, ::testing::ValuesIn(vqtest::Engines()), vqtest::EngineName);

} // namespace
