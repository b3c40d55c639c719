// Two desks on one database, on every engine. The other desk runs in a thread
// of its own, on a connection of its own, as the program runs an action: it
// begins its transaction (SQLite's write lock, or the producer's lock on
// PostgreSQL), makes its changes and holds them until this desk's action is
// seen waiting for it; then it commits. The database must end as if the two
// desks had acted one after the other: one copy, no orphan article.
#include "ImportFixture.h"

#include "explorers/prices/ArticleDeletion.h"
#include "import/ExchangeImporter.h"
#include "platform/Failure.h"
#include "shell/Globals.h"
#include "shell/ProducerLock.h"
#include "shell/Varie.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

using namespace vqtest;
using testkit::FamilyFile;

namespace {

using Statements = std::vector<std::pair<QString, QVariantList>>;

// This desk's SQLite handle tells when it starts waiting for the file's
// write lock; PostgreSQL shows a waiting lock in pg_locks.
int noteWaiting(void* waiting, int attempts)
{
    static_cast<std::atomic<bool>*>(waiting)->store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return attempts < 20000 ? 1 : 0;
}

class OtherDesk
{
public:
    // Begins the other desk's transaction on producer's data, runs the
    // statements and holds them; returns once they are held. A desk that
    // holds until finished commits only when Finish is called.
    OtherDesk(Workspace& ws, const QString& producer, Statements statements, bool holdUntilFinished = false)
        : ws_(ws)
        , holdUntilFinished_(holdUntilFinished)
    {
        if (ws.engine() == Engine::Sqlite) {
            OpenConnection(DbLocation());
            sqlite_ = *static_cast<sqlite3* const*>(DbConnection->database().driver()->handle().constData());
            sqlite3_busy_handler(sqlite_, &noteWaiting, &waiting_);
        }
        std::future<QString> held = holding_.get_future();
        thread_ = std::thread([this, producer, statements] { run(producer, statements); });
        const QString error = held.get();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // Waits for the commit; what failed on the other desk, if anything.
    QString Finish()
    {
        finished_ = true;
        if (thread_.joinable())
            thread_.join();
        if (sqlite_)
            sqlite3_busy_timeout(sqlite_, ado::BusyTimeoutMs);
        sqlite_ = nullptr;
        return error_;
    }

    ~OtherDesk() { Finish(); }

private:
    void run(const QString& producer, const Statements& statements)
    {
        const QString name = QStringLiteral("altra-postazione");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                ws_.engine() == Engine::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
            db.setDatabaseName(ws_.engine() == Engine::Sqlite ? ws_.root() + QLatin1Char('/') + ws_.dbFileName()
                                                               : ws_.dbFileName().chopped(4));
            QSqlQuery q(db);
            const auto exec = [&](const QString& sql, const QVariantList& values) {
                if (!error_.isEmpty())
                    return;
                q.prepare(sql);
                for (qsizetype i = 0; i < values.size(); ++i)
                    q.bindValue(int(i), values[i]);
                if (!q.exec())
                    error_ = sql + QStringLiteral(": ") + q.lastError().text();
            };
            if (!db.open())
                error_ = db.lastError().text();
            else if (ws_.engine() == Engine::Sqlite)
                exec(QStringLiteral("BEGIN IMMEDIATE"), {});
            else {
                exec(QStringLiteral("BEGIN"), {});
                exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"),
                     {ProducerLockName(producer)});
            }
            for (const auto& [sql, values] : statements)
                exec(sql, values);
            holding_.set_value(error_);
            // Held until this desk waits (bounded, so that a desk that never
            // waits fails its test instead of hanging it).
            for (int i = 0; i < 20000 && error_.isEmpty() && !finished_ && (holdUntilFinished_ || !othersWaiting(q));
                 ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            exec(QStringLiteral("COMMIT"), {});
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    bool othersWaiting(QSqlQuery& q)
    {
        if (ws_.engine() == Engine::Sqlite)
            return waiting_.load();
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted")) && q.next()
               && q.value(0).toInt() > 0;
    }

    Workspace& ws_;
    const bool holdUntilFinished_;
    std::atomic<bool> finished_{false};
    std::promise<QString> holding_;
    std::thread thread_;
    std::atomic<bool> waiting_{false};
    sqlite3* sqlite_ = nullptr;
    QString error_;
};

// What another desk's load of producer ABC's list writes: its header, then
// articles under it.
Statements loadsList(const testkit::PriceListHeader& h, int articles)
{
    Statements s{{"INSERT INTO ARTICOLI_TEMP_TES (LISTINO, PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, DESCRIZIONE) "
                  "VALUES (?,?,?,?,?,?)",
                  {h.kind, h.producer, h.vat, h.number, h.date, "Altra postazione"}}};
    for (int i = 0; i < articles; ++i)
        s.push_back({"INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO, PRODOTTO) "
                     "SELECT MAX(IdListino), ?, ? FROM ARTICOLI_TEMP_TES",
                     {h.producer, QStringLiteral("ALTRA-%1").arg(i)}});
    return s;
}

// Another desk's overwrite of the list: the old lists of the producer and
// their articles go, the new one comes.
Statements overwritesList(const testkit::PriceListHeader& h, int articles)
{
    Statements s{{"DELETE FROM ARTICOLI_TEMP WHERE IdListino IN "
                  "(SELECT IdListino FROM ARTICOLI_TEMP_TES WHERE PRODUTTORE = ?)",
                  {h.producer}},
                 {"DELETE FROM ARTICOLI_TEMP_TES WHERE PRODUTTORE = ?", {h.producer}}};
    for (auto& st : loadsList(h, articles))
        s.push_back(st);
    return s;
}

class TwoDesks : public ::testing::TestWithParam<Engine>
{
protected:
    Workspace ws{GetParam()};
    FakeImportWindow window;
    ExchangeImporter importer{window, window, window};
    testkit::PriceListFile list = PriceList("ABC", 5);

    ImportOutcome importList(bool caricato)
    {
        const QString path = ws.AddImportFile("listino.txt", list.Bytes());
        return importer.ImportPriceList("listino.txt", caricato, double(QFileInfo(path).size()) / 1024.0);
    }

    int orphans()
    {
        return ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP WHERE IdListino NOT IN "
                         "(SELECT IdListino FROM ARTICOLI_TEMP_TES)")
            .toInt();
    }

    // The file's list, loaded once: one header and exactly its articles.
    void expectTheFilesListOnce()
    {
        EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 1);
        EXPECT_EQ(ws.Scalar("SELECT DESCRIZIONE FROM ARTICOLI_TEMP_TES").toString(), "Listino ABC");
        EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 5);
        EXPECT_EQ(orphans(), 0);
    }
};

TEST_P(TwoDesks, FirstLoadOfTheSameListAsksAndReplacesTheOtherDesksCopy)
{
    // Both desks' lists showed the file not loaded.
    OtherDesk other(ws, "ABC", loadsList(list.header, 3));
    const ImportOutcome out = importList(false);
    ASSERT_TRUE(other.Finish().isEmpty());
    ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    ASSERT_EQ(window.questions.size(), 1u);
    EXPECT_TRUE(window.questions[0].prompt.startsWith(ExchangeImporter::PriceListOverwriteQuestion));
    expectTheFilesListOnce();
}

TEST_P(TwoDesks, OverwriteOfTheSameListReplacesWhatTheOtherDeskCommitted)
{
    ASSERT_TRUE(importList(false).Imported());
    OtherDesk other(ws, "ABC", overwritesList(list.header, 3));
    const ImportOutcome out = importList(true);
    ASSERT_TRUE(other.Finish().isEmpty());
    ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    EXPECT_EQ(window.questions.size(), 1u);
    expectTheFilesListOnce();
}

TEST_P(TwoDesks, SameFamilyFileAsksAndLeavesEachFamilyOnce)
{
    const FamilyFile file{.rows = {{"ABC", "AB1", "F1", "Uno"}, {"ABC", "AB1", "F2", "Due"}}};
    ws.AddImportFile("sconti.txt", file.Bytes());
    OtherDesk other(ws, "ABC",
                    {{"DELETE FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ?", {"ABC"}},
                     {"INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F1", "Uno"}},
                     {"INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F2", "Due"}}});
    const ImportOutcome out = importer.ImportDiscountFamilies("sconti.txt", false);
    ASSERT_TRUE(other.Finish().isEmpty());
    ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    EXPECT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(FamilyRows(ws, "FAM_SCONTI"), QStringList({"ABC|AB1|F1|Uno", "ABC|AB1|F2|Due"}));
}

TEST_P(TwoDesks, ArticleDeletionAndOverwriteOfTheSameList)
{
    ASSERT_TRUE(importList(false).Imported());
    std::vector<ArticleDeletion::TickedArticle> ticked;
    for (const QVariantList& r : ws.Rows("SELECT IdListino, ID, MARCHIO, PRODOTTO, DESCRIZIONE FROM ARTICOLI_TEMP "
                                         "ORDER BY ID LIMIT 2"))
        ticked.push_back({ArticleKey{r[0].toInt(), r[1].toInt(), 0}, r[2].toString(), r[3].toString(), r[4].toString()});

    {
        SCOPED_TRACE("the other desk overwrites while this one deletes: the new list stays whole");
        OtherDesk other(ws, "ABC", overwritesList(list.header, 3));
        // The ticked articles went with the old list: the deletion is refused whole.
        EXPECT_THROW(ArticleDeletion::Delete(ticked), Failure);
        ASSERT_TRUE(other.Finish().isEmpty());
        EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 1);
        EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 3);
        EXPECT_EQ(orphans(), 0);
    }
    {
        SCOPED_TRACE("the other desk deletes every article while this one overwrites: the file's list once");
        OtherDesk other(ws, "ABC",
                        {{"DELETE FROM ARTICOLI_TEMP", {}},
                         {"DELETE FROM ARTICOLI_TEMP_TES WHERE NOT EXISTS (SELECT 1 FROM ARTICOLI_TEMP "
                          "WHERE ARTICOLI_TEMP.IdListino = ARTICOLI_TEMP_TES.IdListino)",
                          {}}});
        const ImportOutcome out = importList(true);
        ASSERT_TRUE(other.Finish().isEmpty());
        ASSERT_TRUE(out.Imported()) << out.message.toStdString();
        expectTheFilesListOnce();
    }
}

TEST_P(TwoDesks, AWaitLongerThanTheBusyTimeoutEndsWithTheReasonAndNothingWritten)
{
    ASSERT_TRUE(importList(false).Imported());
    OtherDesk other(ws, "ABC", overwritesList(list.header, 3), true);
    // This desk's wait, cut short so that the test does not sit through it.
    if (GetParam() == Engine::Postgres) {
        ws.Exec("SET lock_timeout = 50");
    } else {
        OpenConnection(DbLocation());
        sqlite3_busy_timeout(*static_cast<sqlite3* const*>(DbConnection->database().driver()->handle().constData()), 50);
    }
    const ImportOutcome out = importList(true);
    const QString listAfter = ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP").toString();
    ASSERT_TRUE(other.Finish().isEmpty());
    ASSERT_TRUE(out.Failed());
    EXPECT_TRUE(out.message.startsWith(QString::fromUtf8("Il file \"listino.txt\" non è stato importato; il database non "
                                                         "è stato modificato.")))
        << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(GetParam() == Engine::Postgres
                                         ? QString::fromUtf8("Un'altra postazione sta modificando gli stessi dati")
                                         : QStringLiteral("database is locked")))
        << out.message.toStdString();
    EXPECT_EQ(listAfter, "5") << "the other desk's changes are not seen before its commit";
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 3) << "what the other desk committed stays";
    EXPECT_EQ(orphans(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoDesks, ::testing::ValuesIn(vqtest::Engines()), vqtest::EngineName);

} // namespace
