// Two desks on one database, on every engine. The other desk runs in a thread
// of its own, on a connection of its own, as the program runs an action: it
// begins its transaction (SQLite's write lock, or on PostgreSQL the table's
// lock, shared, and its producers' locks), makes its changes and holds them
// until this desk's action is
// seen waiting for it; then it commits. The database must end as if the two
// desks had acted one after the other: one copy, no orphan article.
#include "ImportFixture.h"

#include "explorers/prices/ArticleDeletion.h"
#include "import/ExchangeImporter.h"
#include "platform/Failure.h"
#include "platform/ado/Error.h"
#include "shell/Globals.h"
#include "shell/Main.h"
#include "shell/ProducerLock.h"
#include "shell/Varie.h"

#include <QAction>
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

// What the other desk locks on PostgreSQL at the start of its transaction:
// the table it writes, shared, then its producers in the order given.
struct Locks {
    Locks(const char* producer)
        : producers{QString::fromUtf8(producer)}
    {
    }
    Locks(QStringList p, QString t)
        : producers(std::move(p))
        , table(std::move(t))
    {
    }
    QStringList producers;
    QString table = QStringLiteral("ARTICOLI_TEMP");
};

class OtherDesk
{
public:
    // Begins the other desk's transaction on the producers' data, runs the
    // statements and holds them; returns once they are held. A desk that
    // holds until finished commits only when Finish is called. The query
    // observe, when given, runs on the other desk once this one is seen
    // waiting; Observed is its answer.
    OtherDesk(Workspace& ws, Locks locks, Statements statements, bool holdUntilFinished = false,
              QString observe = {})
        : ws_(ws)
        , holdUntilFinished_(holdUntilFinished)
        , observe_(std::move(observe))
    {
        if (ws.engine() == Engine::Sqlite) {
            OpenConnection(DbLocation());
            sqlite_ = *static_cast<sqlite3* const*>(DbConnection->database().driver()->handle().constData());
            sqlite3_busy_handler(sqlite_, &noteWaiting, &waiting_);
        }
        std::future<QString> held = holding_.get_future();
        thread_ = std::thread([this, locks, statements] { run(locks, statements); });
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

    QVariant Observed() const { return observed_; }

private:
    void run(const Locks& locks, const Statements& statements)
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
                exec(QStringLiteral("SELECT pg_advisory_xact_lock_shared(hashtextextended(?, 0))"),
                     {TableLockName(locks.table)});
                for (const QString& producer : locks.producers)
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
            if (!observe_.isEmpty() && error_.isEmpty()) {
                exec(observe_, {});
                if (q.next())
                    observed_ = q.value(0);
            }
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
    const QString observe_;
    QVariant observed_;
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

    // This desk's wait for a lock, cut short so that a test of a wait
    // beyond the busy timeout does not sit through it.
    void shortenThisDesksWait()
    {
        if (GetParam() == Engine::Postgres) {
            ws.Exec("SET lock_timeout = 50");
        } else {
            OpenConnection(DbLocation());
            sqlite3_busy_timeout(*static_cast<sqlite3* const*>(DbConnection->database().driver()->handle().constData()),
                                 50);
        }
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
    OtherDesk other(ws, Locks({"ABC"}, "FAM_SCONTI"),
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
        ticked.push_back({ArticleKey{r[0].toLongLong(), r[1].toLongLong(), 0}, r[2].toString(), r[3].toString(), r[4].toString()});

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
    shortenThisDesksWait();
    const ImportOutcome out = importList(true);
    const QString listAfter = ws.Scalar("SELECT COUNT(*) FROM ARTICOLI_TEMP").toString();
    ASSERT_TRUE(other.Finish().isEmpty());
    ASSERT_TRUE(out.Failed());
    EXPECT_TRUE(out.message.startsWith(QString::fromUtf8("Il file \"listino.txt\" non è stato importato; il database non "
                                                         "è stato modificato.")))
        << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(QString::fromUtf8("Un'altra postazione sta modificando gli stessi dati")))
        << out.message.toStdString();
    EXPECT_EQ(listAfter, "5") << "the other desk's changes are not seen before its commit";
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 3) << "what the other desk committed stays";
    EXPECT_EQ(orphans(), 0);
}

TEST_P(TwoDesks, ArticleClearDuringAnOverwriteWaitsForItAndLeavesNoOrphan)
{
    ASSERT_TRUE(importList(false).Imported());
    // The other desk replaces the list and holds the old articles it deleted:
    // a clear whose first statement waited for them, and whose second came
    // after the other desk's commit, would delete the new header and keep
    // the new articles.
    OtherDesk other(ws, "ABC", overwritesList(list.header, 3));
    Main main;
    ws.ui().answers = {ui::vbYes};
    main.mnuOptClearArt->trigger();
    ASSERT_TRUE(other.Finish().isEmpty());
    ASSERT_EQ(ws.ui().messages.size(), 2u);
    EXPECT_EQ(ws.ui().messages[1].prompt, "Operazione terminata con successo");
    // The clear came after the other desk's import: it emptied both tables.
    EXPECT_EQ(orphans(), 0);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP"), 0);
    EXPECT_EQ(ws.Count("ARTICOLI_TEMP_TES"), 0);
}

TEST_P(TwoDesks, AClearThatWaitsBeyondTheBusyTimeoutSaysNothingWasDeleted)
{
    ASSERT_TRUE(importList(false).Imported());
    ws.Exec("INSERT INTO FAM_SCONTI VALUES ('ABC','AB1','F1','Uno')");
    Main main;
    struct Case {
        const char* name;
        QAction* clear;
        Locks locks;
        Statements statements;
        const char* table;
        int rowsBefore;
        int rowsAfterTheOtherDesk;
    } cases[] = {
        {"articles", main.mnuOptClearArt, "ABC", overwritesList(list.header, 3), "ARTICOLI_TEMP", 5, 3},
        {"discount families", main.mnuOptClearFamSconto, Locks({"ABC"}, "FAM_SCONTI"),
         {{"INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F2", "Due"}}}, "FAM_SCONTI", 1, 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtherDesk other(ws, c.locks, c.statements, true);
        shortenThisDesksWait();
        ws.ui().messages.clear();
        ws.ui().answers = {ui::vbYes};
        c.clear->trigger();
        const int rowsLeft = ws.Count(c.table);
        ASSERT_TRUE(other.Finish().isEmpty());
        ASSERT_EQ(ws.ui().messages.size(), 2u);
        const QString message = ws.ui().messages[1].prompt;
        EXPECT_EQ(ws.ui().messages[1].style, ui::vbCritical);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8("Pulizia non eseguita; nessun dato è stato eliminato")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8("Un'altra postazione sta modificando gli stessi dati")))
            << message.toStdString();
        EXPECT_EQ(rowsLeft, c.rowsBefore);
        EXPECT_EQ(ws.Count(c.table), c.rowsAfterTheOtherDesk);
    }
    EXPECT_EQ(orphans(), 0);
}

TEST_P(TwoDesks, FamilyFileLocksEveryProducerItNamesBeforeItsFirstWrite)
{
    // This desk's file names ABC, then XYZ; the other desk's names XYZ, then
    // ABC, and has written XYZ's families. Were XYZ locked only where this
    // file reaches it, this desk would wait there with ABC's families
    // written, and the other desk, reaching ABC, would wait for this one.
    const FamilyFile file{.rows = {{"ABC", "AB1", "F1", "Uno"}, {"XYZ", "XY1", "G1", "Sua"}}};
    ws.AddImportFile("sconti.txt", file.Bytes());
    const QString writesOfThisDesk =
        GetParam() == Engine::Postgres
            ? QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid <> pg_backend_pid() AND granted "
                             "AND mode = 'RowExclusiveLock' AND relation = 'fam_sconti'::regclass "
                             "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())")
            : QString();
    OtherDesk other(ws, Locks({"XYZ"}, "FAM_SCONTI"),
                    {{"DELETE FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ?", {"XYZ"}},
                     {"INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"XYZ", "XY1", "G1", "Altra postazione"}},
                     {"INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"XYZ", "XY1", "G2", "Altra postazione"}}},
                    false, writesOfThisDesk);
    const ImportOutcome out = importer.ImportDiscountFamilies("sconti.txt", false);
    ASSERT_TRUE(other.Finish().isEmpty());
    ASSERT_TRUE(out.Imported()) << out.message.toStdString();
    if (GetParam() == Engine::Postgres) {
        EXPECT_EQ(other.Observed().toInt(), 0) << "this desk waited with rows written";
    }
    EXPECT_EQ(FamilyRows(ws, "FAM_SCONTI"),
              QStringList({"ABC|AB1|F1|Uno", "XYZ|XY1|G1|Sua", "XYZ|XY1|G2|Altra postazione"}));
}

TEST(ServerErrors, ADeadlockTheServerBrokeReadsInItalian)
{
    const QSqlError deadlock(QStringLiteral("QPSQL: Unable to create query"),
                             QStringLiteral("ERROR:  deadlock detected\nDETAIL:  Process 1 waits for ExclusiveLock "
                                            "on advisory lock [393986,1,2,1]; blocked by process 2.\n"
                                            "HINT:  See server log for query details.(40P01)"),
                             QSqlError::StatementError, QStringLiteral("40P01"));
    const QString message = ado::statementError(deadlock, QStringLiteral("SELECT pg_advisory_xact_lock(1)")).message();
    EXPECT_TRUE(message.startsWith(QString::fromUtf8("Questa operazione e quella di un'altra postazione si attendevano "
                                                     "a vicenda")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("HINT"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("advisory"))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoDesks, ::testing::ValuesIn(vqtest::Engines()), vqtest::EngineName);

} // namespace
