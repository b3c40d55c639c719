// The import window's look-ups: loaded marks and producer names.
#include "import/ImportLookups.h"
#include "support/Workspace.h"

#include <gtest/gtest.h>

using namespace vqtest;

namespace {

class Lookups : public ::testing::TestWithParam<Engine>
{
protected:
    Workspace ws{GetParam()};

    void addHeader(const QString& producer, const QString& vat, const QString& number, const QString& date)
    {
        ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, LISTINO) VALUES (?,?,?,?,?)",
                {producer, vat, number, date, "LISTINO QUIRA"});
    }
};

TEST_P(Lookups, FamilyLoadedPerTable)
{
    ws.Exec("INSERT INTO FAM_STATISTICHE VALUES (?,?,?,?)", {"ABC", "AB1", "F1", "Uno"});
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"O'K", "OK1", "F1", "Uno"});
    EXPECT_EQ(IsFamilyLoaded("ABC", 0), "0");
    EXPECT_EQ(IsFamilyLoaded("ABC", 1), "1");
    EXPECT_EQ(IsFamilyLoaded("O'K", 0), "1") << "values are bound, not spliced";
    EXPECT_EQ(IsFamilyLoaded("XYZ", 1), "0");
}

TEST_P(Lookups, PriceListLoadedNeedsAllFourValues)
{
    addHeader("ABC", "01234567890", "000001", "20260101");
    EXPECT_EQ(IsPriceListLoaded("ABC", "000001", "20260101", "01234567890"), "1");
    EXPECT_EQ(IsPriceListLoaded("ABC", "000001", "20260101", "99999999999"), "0");
    EXPECT_EQ(IsPriceListLoaded("ABC", "000002", "20260101", "01234567890"), "0");
    EXPECT_EQ(IsPriceListLoaded("ABC", "000001", "20260102", "01234567890"), "0");
    EXPECT_EQ(IsPriceListLoaded("AB", "000001", "20260101", "01234567890"), "0");
}

TEST_P(Lookups, ProducerNameAndDate)
{
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE, DECORRENZA) VALUES (?,?,?)",
            {"ABC", QString::fromUtf8("Elettrica dell'Adige"), QDate(2026, 1, 31)});
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"TWO", "Primo nome"});
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"TWO", "Secondo nome"});
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"NUL", QVariant(QMetaType::fromType<QString>())});
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?,?)", {"NUL", "Nome vero"});

    EXPECT_EQ(GetProducerDescription("ABC"), QString::fromUtf8("Elettrica dell'Adige"));
    const QString two = GetProducerDescription("TWO");
    EXPECT_TRUE(two == "Primo nome" || two == "Secondo nome") << two.toStdString();
    EXPECT_EQ(GetProducerDescription("NUL"), "Nome vero") << "a Null name does not hide the other";
    EXPECT_EQ(GetProducerDescription("ZZZ"), "");
    EXPECT_TRUE(GetProducerDecorrenza("ABC").startsWith("2026-01-31")) << GetProducerDecorrenza("ABC").toStdString();
    EXPECT_EQ(GetProducerDecorrenza("TWO"), "");
    EXPECT_EQ(GetProducerDecorrenza("ZZZ"), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, Lookups, ::testing::ValuesIn(vqtest::Engines()), vqtest::EngineName);

} // namespace
