// Deleting ticked articles and the price lists they leave empty: all or
// nothing, by each row's own key.
#include "explorers/prices/ArticleDeletion.h"
#include "platform/Failure.h"
#include "platform/ado/Error.h"
#include "platform/grid/FlexGrid.h"
#include "PriceData.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vqtest;

namespace {

// Runs once per database engine; data adds headers and articles through the same workspace that
// the counts below query.
class Deletion : public ::testing::TestWithParam<Engine>
{
protected:
    Workspace ws{GetParam()};
    PriceData data{ws};

    // Counts the articles still filed under one price list's IdListino.
    int articlesOf(std::int64_t list)
    {
        return ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP WHERE IdListino = ?", {qlonglong(list)}).toInt();
    }
    // True only if exactly one header with that IdListino remains.
    bool headerExists(std::int64_t list)
    {
        return ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP_TES WHERE IdListino = ?", {qlonglong(list)}).toInt() == 1;
    }

    // The database refuses to delete the article with product code BOOM.
    void refuseToDelete(const QString& table, const QString& column, const QString& value)
    {
        // SQLite can raise straight from a trigger body; PostgreSQL needs a plpgsql function first
        // and then a row-level trigger that calls it. Both abort the DELETE of any row whose given
        // column equals value, with the message the tests look for.
        if (ws.engine() == Engine::Sqlite) {
            ws.Exec(QString("CREATE TRIGGER refuse BEFORE DELETE ON %1 WHEN OLD.%2 = '%3' "
                            "BEGIN SELECT RAISE(ABORT, 'eliminazione rifiutata'); END")
                        .arg(table, column, value));
        } else {
            ws.Exec(QString("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF OLD.%1 = '%2' THEN "
                            "RAISE EXCEPTION 'eliminazione rifiutata'; END IF; RETURN OLD; END $$ "
                            "LANGUAGE plpgsql")
                        .arg(column, value));
            ws.Exec(QString("CREATE TRIGGER refuse BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION refuse()")
                        .arg(table));
        }
    }
};

// Three articles stay in kept and both of emptied's articles are ticked; the outcome counts 2
// articles and 1 header, because emptied has nothing left and its header goes too.
TEST_P(Deletion, TwoOfFiveAndTheListEmptiedWithThem)
{
    const auto kept = data.AddHeader("ABC", "000001");
    const auto emptied = data.AddHeader("ABC", "000002");
    std::vector<ArticleDeletion::TickedArticle> keys;
    for (int i = 0; i < 3; ++i)
        data.AddArticle(kept, {"AB1", QString("K%1").arg(i), "", "Resta", "", "", 1, 1});
    for (int i = 0; i < 2; ++i)
        keys.push_back(data.Ticked(data.AddArticle(emptied, {"AB1", QString("G%1").arg(i), "", "Va", "", "", 1, 1})));

    const auto outcome = ArticleDeletion::Delete(keys);
    EXPECT_EQ(outcome.articles, 2);
    EXPECT_EQ(outcome.headers, 1);
    EXPECT_EQ(articlesOf(kept), 3);
    EXPECT_EQ(articlesOf(emptied), 0);
    EXPECT_TRUE(headerExists(kept));
    EXPECT_FALSE(headerExists(emptied));
}

TEST_P(Deletion, ASearchAcrossPriceListsEmptyingOne)
{
    const auto kept = data.AddHeader("ABC");
    const auto emptied = data.AddHeader("XYZ");
    const auto a = data.Ticked(data.AddArticle(kept, {"AB1", "CAVO1", "", "Cavo", "", "", 1, 1}));
    data.AddArticle(kept, {"AB1", "PRESA", "", "Presa", "", "", 1, 1});
    const auto b = data.Ticked(data.AddArticle(emptied, {"XY1", "CAVO2", "", "Cavo", "", "", 1, 1}));
    // The keys come from two price lists and in reverse order; only XYZ's header is removed, since
    // ABC still holds PRESA.
    const auto outcome = ArticleDeletion::Delete({b, a});
    EXPECT_EQ(outcome.articles, 2);
    EXPECT_EQ(articlesOf(kept), 1);
    EXPECT_TRUE(headerExists(kept));
    EXPECT_FALSE(headerExists(emptied));
}

TEST_P(Deletion, AnEmptyHeaderGoesWithAnyDeletion)
{
    const auto empty = data.AddHeader("ABC");
    const auto full = data.AddHeader("XYZ");
    data.AddArticle(full, {"XY1", "P", "", "D", "", "", 1, 1});
    // Even with no ticked keys, a header without articles is removed and counted, while a header
    // with an article stays.
    const auto outcome = ArticleDeletion::Delete({});
    EXPECT_EQ(outcome.articles, 0);
    EXPECT_EQ(outcome.headers, 1);
    EXPECT_FALSE(headerExists(empty));
    EXPECT_TRUE(headerExists(full));
}

TEST_P(Deletion, AHeaderWithArticlesStaysBesideItsTwin)
{
    // Same kind, producer, number and date: told apart only by IdListino.
    const auto a = data.AddHeader("ABC", "000001", "20260101");
    const auto b = data.AddHeader("ABC", "000001", "20260101");
    data.AddArticle(a, {"AB1", "A1", "", "Resta", "", "", 1, 1});
    const auto key = data.Ticked(data.AddArticle(b, {"AB1", "B1", "", "Va", "", "", 1, 1}));

    // Headers a and b share every visible field, so a keeps its article only if the deletion goes
    // by IdListino.
    ArticleDeletion::Delete({key});
    EXPECT_TRUE(headerExists(a));
    EXPECT_FALSE(headerExists(b));
    EXPECT_EQ(articlesOf(a), 1);
}

TEST_P(Deletion, ApostrophesInBrandProductAndEan)
{
    const auto list = data.AddHeader("O'K");
    // Apostrophes in the ticked row's brand, product, EAN and description are plain data: exactly
    // that row goes and the other stays.
    const auto key = data.Ticked(data.AddArticle(list, {"O'K", "L'ANGOLO", "80'12", "Presa dell'angolo", "", "", 1, 1}));
    data.AddArticle(list, {"O'K", "ALTRO", "", "Resta", "", "", 1, 1});
    const auto outcome = ArticleDeletion::Delete({key});
    EXPECT_EQ(outcome.articles, 1);
    EXPECT_EQ(articlesOf(list), 1);
}

TEST_P(Deletion, ARefusedStatementHalfwayDeletesNothing)
{
    const auto list = data.AddHeader("ABC");
    const auto emptyBefore = data.AddHeader("XYZ");
    std::vector<ArticleDeletion::TickedArticle> keys;
    keys.push_back(data.Ticked(data.AddArticle(list, {"AB1", "FIRST", "", "D", "", "", 1, 1})));
    keys.push_back(data.Ticked(data.AddArticle(list, {"AB1", "BOOM", "", "D", "", "", 1, 1})));
    keys.push_back(data.Ticked(data.AddArticle(list, {"AB1", "LAST", "", "D", "", "", 1, 1})));
    // The trigger is created after the inserts so that only the deletion meets it; the refused
    // BOOM key sits between two keys that would delete.
    refuseToDelete("ARTICOLI_TEMP", "PRODOTTO", "BOOM");

    try {
        ArticleDeletion::Delete(keys);
        FAIL() << "the refusal must reach the caller";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.message().contains("eliminazione rifiutata")) << e.message().toStdString();
    }
    // FIRST and LAST are still present, so the deletes that did not fail were rolled back together
    // with the refused one.
    EXPECT_EQ(articlesOf(list), 3);
    EXPECT_TRUE(headerExists(emptyBefore)) << "the header step is undone too";

    // And the connection is usable afterwards.
    keys.erase(keys.begin() + 1);
    EXPECT_EQ(ArticleDeletion::Delete(keys).articles, 2);
}

TEST_P(Deletion, ARefusedHeaderKeepsTheArticles)
{
    const auto list = data.AddHeader("BAD");
    const auto key = data.Ticked(data.AddArticle(list, {"AB1", "P", "", "D", "", "", 1, 1}));
    refuseToDelete("ARTICOLI_TEMP_TES", "PRODUTTORE", "BAD");
    // The article delete succeeds but removing its emptied header BAD is refused; the throw undoes
    // the article delete as well, so 1 article remains.
    EXPECT_THROW(ArticleDeletion::Delete({key}), ado::Error);
    EXPECT_EQ(articlesOf(list), 1);
}

TEST_P(Deletion, AnArticleChangedSinceItWasShownStopsTheWholeDeletion)
{
    const auto list = data.AddHeader("ABC");
    const auto kept = data.Ticked(data.AddArticle(list, {"AB1", "P1", "", "D", "", "", 1, 1}));
    const auto changed = data.Ticked(data.AddArticle(list, {"AB1", "P2", "", "D", "", "", 1, 1}));
    const auto empty = data.AddHeader("XYZ");
    // The description changes after the ticked key was taken, so the row no longer matches what
    // was recorded when it was ticked.
    ws.Exec("UPDATE ARTICOLI_TEMP SET DESCRIZIONE = 'Altra' WHERE ID = ?", {qlonglong(changed.key.ID)});
    try {
        ArticleDeletion::Delete({kept, changed});
        FAIL() << "a changed article must stop the deletion";
    } catch (const Failure& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Eliminazione annullata: 1 riga selezionata su 2 non è stata trovata "
                                                 "nel database così come è mostrata (modificata o eliminata nel "
                                                 "frattempo). Nessun dato è stato eliminato: aggiornare l'elenco e "
                                                 "riprovare."));
    }
    EXPECT_EQ(articlesOf(list), 2);
    EXPECT_TRUE(headerExists(empty));
}

// A long price list whose every article is ticked goes at once on SQLite:
// the same rows as key by key, and only when every one of them is as shown.
TEST_P(Deletion, AWholeLongListGoesOnlyWhenEachOfItsArticlesIsAsShown)
{
    // Each pass starts from empty tables with 1200 ticked articles. Nothing expects all of them
    // gone with the header; OneChanged, on row 700, expects a Failure and all 1200 kept; OneAdded
    // expects 1200 deleted while the new NUOVO article keeps the header alive.
    enum class Meanwhile { Nothing, OneChanged, OneAdded };
    for (const Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::OneChanged, Meanwhile::OneAdded}) {
        SCOPED_TRACE(int(meanwhile));
        ws.Exec("DELETE FROM ARTICOLI_TEMP");
        ws.Exec("DELETE FROM ARTICOLI_TEMP_TES");
        const auto list = data.AddHeader("ABC");
        std::vector<ArticleDeletion::TickedArticle> keys;
        constexpr int kArticles = 1200;
        for (int i = 0; i < kArticles; ++i)
            keys.push_back(data.Ticked(data.AddArticle(list, {"AB1", QString("P%1").arg(i), "", "D", "", "", 1, 1})));
        if (meanwhile == Meanwhile::OneChanged)
            ws.Exec("UPDATE ARTICOLI_TEMP SET DESCRIZIONE = 'Altra' WHERE ID = ?", {qlonglong(keys[700].key.ID)});
        if (meanwhile == Meanwhile::OneAdded)
            data.AddArticle(list, {"AB1", "NUOVO", "", "D", "", "", 1, 1});
        try {
            const auto outcome = ArticleDeletion::Delete(keys);
            // Reaching this point in the OneChanged pass is itself a failure.
            EXPECT_NE(meanwhile, Meanwhile::OneChanged);
            EXPECT_EQ(outcome.articles, kArticles);
            EXPECT_EQ(articlesOf(list), meanwhile == Meanwhile::OneAdded ? 1 : 0);
            EXPECT_EQ(headerExists(list), meanwhile == Meanwhile::OneAdded);
        } catch (const Failure& e) {
            EXPECT_EQ(meanwhile, Meanwhile::OneChanged) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("1 riga selezionata su 1200 non è stata trovata")))
                << e.message().toStdString();
            EXPECT_EQ(articlesOf(list), kArticles);
        }
    }
}

// Keys enough for several of PostgreSQL's batches: each key's rows are
// counted as its own, whichever batch it falls in.
TEST_P(Deletion, ManyKeysAreEachCountedAsTheirOwn)
{
    const auto list = data.AddHeader("ABC");
    // All 40000 rows go in with one recursive statement; the keys are then read back together with
    // the values the database holds, so each key matches its row.
    constexpr int kArticles = 40000;
    ws.Exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO, PRODOTTO, DESCRIZIONE) "
                    "SELECT %2, 'AB1', 'P' || i, 'Morsetto di derivazione modello ' || i FROM n")
                .arg(kArticles)
                .arg(list));
    // Ticked is built with Add from each row's key, brand, product and description as stored,
    // standing for the values a list row would show.
    ArticleDeletion::Ticked ticked;
    for (const auto& r : ws.Rows("SELECT IdListino, ID, MARCHIO, PRODOTTO, DESCRIZIONE FROM ARTICOLI_TEMP"))
        ticked.Add({r[0].toLongLong(), r[1].toLongLong(), 0}, r[2].toString(), r[3].toString(), r[4].toString());
    ASSERT_EQ(ticked.size(), std::size_t(kArticles));

    // The 21000th article is changed, so the mismatch lies well past the first keys and must still
    // be found and counted.
    ws.Exec("UPDATE ARTICOLI_TEMP SET DESCRIZIONE = 'Altra' WHERE PRODOTTO = 'P21000'");
    try {
        ArticleDeletion::Delete(ticked);
        FAIL() << "a changed article must stop the deletion";
    } catch (const Failure& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("1 riga selezionata su 40000 non è stata trovata")))
            << e.message().toStdString();
    }
    EXPECT_EQ(articlesOf(list), kArticles);

    // Restoring the exact former description makes the same ticked set match again, so the whole
    // list goes, and its header with it.
    ws.Exec("UPDATE ARTICOLI_TEMP SET DESCRIZIONE = 'Morsetto di derivazione modello 21000' WHERE PRODOTTO = 'P21000'");
    EXPECT_EQ(ArticleDeletion::Delete(ticked).articles, kArticles);
    EXPECT_EQ(articlesOf(list), 0);
    EXPECT_FALSE(headerExists(list));
}

// Every Deletion test runs once for each engine from Engines(), named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, Deletion, ::testing::ValuesIn(vqtest::Engines()), vqtest::EngineName);

// ---- which rows are ticked

TEST(TickedArticles, OnlyNumbersOtherThanZeroOnArticleLists)
{
    // Nine columns make an article list, and the tick is read from column 8.
    grid::FlexGrid list;
    list.SetCols(9);
    // Each pair is a cell text and whether it ticks: text that is not numeric, or that rounds to
    // 0, is no tick; spaces around the number are allowed, as " -1 " shows, and "0.51" rounds to
    // 1.
    const std::vector<std::pair<QString, bool>> ticks = {
        {"-1", true}, {"1", true},  {"0", false},  {"", false},   {"abc", false},
        {"x1", false}, {" -1 ", true}, {"0.2", false}, {"True", false}, {"2", true},
        // A half goes to the even whole number: "0.5" is no tick.
        {"0.5", false}, {"-0.5", false}, {"1.5", true}, {"0.51", true},
    };
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // Brand goes in column 0, product in 2, description in 3 and the tick text in 8; each
        // row's key ID is its case index, so the row names its own expected values.
        list.AddItem(QString("B%1\t\tP%1\tD%1\t\t\t\t\t%2").arg(i).arg(ticks[i].first));
        list.SetRowData(list.Rows() - 1, QVariant::fromValue(ArticleKey{1, std::int64_t(i), 0}));
    }
    // This row ticks but has no row data, so it must not appear among the ticked articles.
    list.AddItem("\t\t\t\t\t\t\t\t-1"); // a ticked row without a key
    std::vector<std::int64_t> expected;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        if (ticks[i].second)
            expected.push_back(std::int64_t(i));
    const auto ids = [&list] {
        std::vector<std::int64_t> out;
        // The IDs are sorted so the comparison does not depend on the grid's row order.
        const ArticleDeletion::Ticked ticked = ArticleDeletion::TickedArticles(list);
        for (std::size_t i = 0; i < ticked.size(); ++i) {
            const ArticleDeletion::TickedArticle t = ticked[i];
            // Each ticked article carries what its own row shows.
            EXPECT_EQ(t.MARCHIO, QString("B%1").arg(t.key.ID));
            EXPECT_EQ(t.PRODOTTO, QString("P%1").arg(t.key.ID));
            EXPECT_EQ(t.DESCRIZIONE, QString("D%1").arg(t.key.ID));
            out.push_back(t.key.ID);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ids(), expected);

    // The key travels with its row when the list is sorted.
    list.SetColSort(8, grid::flexSortGenericAscending);
    // Selecting column 8 from row 1 to the last row and sorting by it reorders the rows; the keys
    // stored as row data must move with them, so the same IDs and shown values come back.
    list.Select(1, 8, list.Rows() - 1, 8);
    list.SetSort(grid::flexSortUseColSort);
    EXPECT_EQ(ids(), expected);

    // Cut to six columns, the grid counts as a header list and yields no ticks at all.
    list.SetCols(6);
    EXPECT_TRUE(ArticleDeletion::TickedArticles(list).empty()) << "a header list has no ticks";
}

} // namespace
