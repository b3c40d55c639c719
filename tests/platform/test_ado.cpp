#include "platform/ado/ConnectionString.h"
#include "platform/ado/Error.h"
#include "platform/ado/KeyedDelete.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqliteLockWait.h"
#include "platform/ado/Transaction.h"
#include "shell/Globals.h"
#include "shell/Varie.h"
#include "support/PgProxy.h"
#include "support/Workspace.h"
#include "testkit/SchemaLoader.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace vqtest;

namespace {

class Ado : public ::testing::TestWithParam<Engine>
{
protected:
    Workspace ws{GetParam()};

    ado::RecordsetPtr open(const QString& sql, const QVariantList& params = {})
    {
        OpenConnection(DbLocation());
        ado::RecordsetPtr rs;
        NewRecordset(rs, sql);
        rs->Parameters = params;
        rs->Open();
        return rs;
    }

    int addHeader(const QString& producer)
    {
        OpenConnection(DbLocation());
        ado::RecordsetPtr rs;
        NewRecordset(rs, "ARTICOLI_TEMP_TES");
        rs->Open();
        rs->AddNew();
        rs->Fields("LISTINO") = QStringLiteral("LISTINO QUIRA");
        rs->Fields("produttore") = producer;
        rs->Update();
        const int id = rs->Fields("IDLISTINO").Value().toInt();
        rs->Close();
        return id;
    }
};

TEST_P(Ado, StaticCursorKnowsItsCountAndWalks)
{
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F1", "Uno"});
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F2", "Due"});
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"XYZ", "XY1", "F3", "Tre"});
    auto rs = open("SELECT * FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ? ORDER BY CODICE", {"ABC"});
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(rs->RecordCount(), 2);
    QStringList codes;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        codes << rs->Fields(2).Value().toString() + "/" + rs->Fields("codice").Value().toString();
    EXPECT_EQ(codes, QStringList({"F1/F1", "F2/F2"}));
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("DESCRIZIONE").Value().toString(), "Due");
    rs->Close();

    auto empty = open("SELECT * FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ?", {"NOP"});
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecordCount(), 0);
}

// A result read only in part keeps its rows while other statements run on
// the same database, and still counts them all.
TEST_P(Ado, AHalfReadResultKeepsItsRowsWhileOtherStatementsRun)
{
    const int n = 200;
    for (int i = 0; i < n; ++i)
        ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", QString("F%1").arg(i, 3, 10, QChar('0')), "x"});
    auto rs = open("SELECT CODICE FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ? ORDER BY CODICE", {"ABC"});
    QStringList codes;
    for (int i = 0; i < 100; ++i, rs->MoveNext())
        codes << rs->Fields(0).Value().toString();
    // The same statement again, and a change, in the middle of the walk.
    auto other = open("SELECT CODICE FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ? ORDER BY CODICE", {"ABC"});
    EXPECT_EQ(other->RecordCount(), n);
    DbConnection->Execute("DELETE FROM FAM_SCONTI WHERE CODICE = ?", {"F150"});
    for (; !rs->Eof(); rs->MoveNext())
        codes << rs->Fields(0).Value().toString();
    ASSERT_EQ(codes.size(), n);
    EXPECT_EQ(codes[150], "F150") << "a snapshot of the rows as they were";
    EXPECT_EQ(rs->RecordCount(), n);
    rs->MovePrevious();
    EXPECT_EQ(rs->Fields(0).Value().toString(), "F199");
}

TEST_P(Ado, NullStaysDistinguishableFromEmptyText)
{
    ws.Exec("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE, SITO) VALUES (?, ?, ?)", {"ABC", QVariant(), ""});
    auto rs = open("SELECT * FROM PRODUTTORI");
    EXPECT_TRUE(rs->Fields("DESC_PRODUTTORE").IsNull());
    EXPECT_FALSE(rs->Fields("SITO").IsNull());
    EXPECT_EQ(rs->Fields("sito").Value().toString(), "");
    EXPECT_THROW(rs->Fields("NO_SUCH_COLUMN"), ado::Error);
}

TEST_P(Ado, UpdateMakesTheGeneratedKeyReadable)
{
    const int first = addHeader("ABC");
    const int second = addHeader("XYZ");
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    ws.Exec("DELETE FROM ARTICOLI_TEMP_TES WHERE IdListino = ?", {second});
    // Keys are never reused, so an overwritten list gets a new number.
    EXPECT_GT(addHeader("XYZ"), second);
}

TEST_P(Ado, ValuesArriveVerbatim)
{
    const QString tricky = QString::fromUtf8("L'€uro \"più\" ; -- DROP");
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"A'B", "X", "C", tricky});
    auto rs = open("SELECT DESCRIZIONE FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ?", {"A'B"});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields(0).Value().toString(), tricky);
}

TEST_P(Ado, RollbackLeavesNothingAndCommitKeepsAll)
{
    OpenConnection(DbLocation());
    ado::ConnectionPtr c = DbConnection;
    c->BeginTrans();
    c->Execute("INSERT INTO FAM_SCONTI VALUES ('A','B','C','D')");
    // A new connection per statement still works inside the transaction.
    OpenConnection(DbLocation());
    DbConnection->Execute("INSERT INTO FAM_SCONTI VALUES ('A','B','C2','D')");
    c->RollbackTrans();
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 0);

    c->BeginTrans();
    c->Execute("INSERT INTO FAM_SCONTI VALUES ('A','B','C','D')");
    c->CommitTrans();
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 1);

    // A connection dropped with its transaction open rolls it back.
    {
        auto d = std::make_shared<ado::Connection>();
        d->ConnectionString = c->ConnectionString;
        d->Open();
        d->BeginTrans();
        d->Execute("DELETE FROM FAM_SCONTI");
    }
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 1);
}

TEST_P(Ado, DeleteSourceRunsAtOpen)
{
    ws.Exec("INSERT INTO FAM_SCONTI VALUES ('A','B','C','D')");
    auto rs = open("DELETE FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ?", {"A"});
    EXPECT_FALSE(rs->IsOpen());
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 0);
}

TEST_P(Ado, FailuresCarryTheDatabasesWords)
{
    OpenConnection(DbLocation());
    try {
        DbConnection->Execute("SELECT * FROM NO_SUCH_TABLE");
        FAIL() << "no error";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.message().contains("no_such_table", Qt::CaseInsensitive)) << e.message().toStdString();
    }
}

// A query with values reads each column type as the driver reads the same
// query without them: the same variant type and value, Null included.
TEST_P(Ado, AQueryWithValuesReadsEveryTypeAsTheDriverDoes)
{
    const QString columns = QString::fromUtf8(
        "SELECT CAST(7 AS INTEGER) AS i, CAST(-9 AS BIGINT) AS b, CAST(9 AS BIGINT) AS bp, CAST(3 AS SMALLINT) AS s, "
        "CAST(1.5 AS DOUBLE PRECISION) AS d, CAST(2.25 AS NUMERIC) AS n, CAST('àè' AS VARCHAR(5)) AS v, "
        "CAST('x' AS TEXT) AS t, TRUE AS f, CAST('2024-02-29' AS DATE) AS dt, CAST(NULL AS INTEGER) AS ni, "
        "CAST(NULL AS VARCHAR(3)) AS nv, CAST(NULL AS DATE) AS nd, CAST(NULL AS BOOLEAN) AS nb WHERE ");
    OpenConnection(DbLocation());
    QSqlQuery plain(DbConnection->database());
    ASSERT_TRUE(plain.exec(columns + "1 = 1") && plain.next());
    auto rs = open(columns + "? = ?", {1, 1});
    ASSERT_EQ(rs->FieldCount(), plain.record().count());
    for (int i = 0; i < rs->FieldCount(); ++i) {
        const QVariant expected = plain.value(i);
        const QVariant value = rs->Fields(i).Value();
        EXPECT_EQ(value.metaType(), expected.metaType()) << rs->Fields(i).Name().toStdString();
        EXPECT_EQ(value.isNull(), expected.isNull()) << rs->Fields(i).Name().toStdString();
        EXPECT_EQ(value, expected) << rs->Fields(i).Name().toStdString();
    }
}

// Only the '?' marks outside literals, quoted names and comments take values.
TEST_P(Ado, MarksInsideLiteralsAndCommentsAreText)
{
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F1", "a?b"});
    auto rs = open("SELECT 'it''s ?' AS mark, DESCRIZIONE AS \"why?\" FROM FAM_SCONTI -- which ?\n"
                   "WHERE SIGLA_PRODUTTORE = ? /* or ? */ AND DESCRIZIONE <> ?",
                   {"ABC", "x"});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields(0).Value().toString(), "it's ?");
    EXPECT_EQ(rs->Fields("why?").Value().toString(), "a?b");
}

// On PostgreSQL the rows of a query with values come as the server sends
// them: a failure past the first rows is the reader's failure, with the
// database's words, and the connection serves the next statement.
TEST_P(Ado, AFailureAfterTheFirstRowsIsThrownAndTheConnectionGoesOn)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "SQLite divides by zero into a Null";
    auto rs = open("SELECT 1 / (g - ?) FROM generate_series(1, 500) AS g", {300});
    try {
        rs->RecordCount();
        FAIL() << "no error";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.message().contains("division by zero")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("generate_series")) << e.message().toStdString();
    }
    auto next = open("SELECT COUNT(*) FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ?", {"ABC"});
    EXPECT_EQ(next->Fields(0).Value().toInt(), 0);
}

TEST_P(Ado, ArticlesHaveTwentyOneColumnsInOrder)
{
    auto rs = open("SELECT * FROM ARTICOLI_TEMP");
    const QStringList expected = {"IdListino", "ID", "MARCHIO", "PRODOTTO", "EAN", "DESCRIZIONE", "QTY_CARTONE",
                                  "QTY_MULT_ORD", "QTY_MIN_ORD", "QTY_MAX_ORD", "LEAD_TIME", "PREZZO_GROSSISTA",
                                  "PREZZO_PUBBLICO", "MOLT_PREZZO", "VALUTA", "UNITA_MIS", "PROD_COMPOSTO", "STATO",
                                  "VARIAZIONE", "FAM_SCONTI", "FAM_STATISTICHE"};
    ASSERT_EQ(rs->FieldCount(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(rs->Fields(i).Name().compare(expected[i], Qt::CaseInsensitive), 0) << i;
}

// The proxy the broken-connection tests go through: a session through it
// works as one straight to the server until a cut is armed, and a cut breaks
// it part-way through a result.
TEST_P(Ado, AProxiedSessionWorksUntilItIsCut)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "a PostgreSQL session only";
    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    const PgHostScope through(proxy.host());
    auto rs = open("SELECT COUNT(*) FROM generate_series(1, 10)");
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 10);
    rs->Close();
    proxy.CutAfterServerBytes(4000);
    EXPECT_ANY_THROW({
        auto all = open("SELECT g, repeat('x', ?) FROM generate_series(1, 5000) AS g", {100});
        all->RecordCount();
    });
    EXPECT_TRUE(proxy.HasCut());
}

// A commit the server refused with an answer undid everything; one whose
// answer never came may have been carried out, and is said to be in doubt.
// Either way the next action works on a new session.
TEST_P(Ado, ACommitRefusedIsUndoneAndOneUnansweredIsInDoubt)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "a failed COMMIT on SQLite leaves its journal, which undoes the transaction";
    ws.Exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.CODICE = 'NO' THEN "
            "RAISE EXCEPTION 'famiglia rifiutata alla conferma'; END IF; RETURN NULL; END $$ LANGUAGE plpgsql");
    ws.Exec("CREATE CONSTRAINT TRIGGER refuse AFTER INSERT ON FAM_SCONTI DEFERRABLE INITIALLY DEFERRED "
            "FOR EACH ROW EXECUTE FUNCTION refuse()");
    PgProxy proxy;
    ASSERT_TRUE(proxy.IsValid());
    const PgHostScope through(proxy.host());
    const auto commitInsert = [](const QString& code) {
        OpenConnection(DbLocation());
        ado::Transaction transaction(DbConnection);
        DbConnection->Execute("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", code, "Uno"});
        transaction.Commit();
    };

    try {
        commitInsert("NO");
        FAIL() << "committed";
    } catch (const ado::Error& e) {
        EXPECT_FALSE(e.OutcomeUnknown()) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("famiglia rifiutata alla conferma")) << e.message().toStdString();
    }
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 0);

    proxy.CutAfterCommit();
    try {
        commitInsert("F1");
        FAIL() << "no error";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.OutcomeUnknown()) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(
            "La conferma è stata inviata al database ma la sua risposta non è arrivata: non si sa se l'operazione sia "
            "stata eseguita.\nIl server del database non risponde, o il collegamento con esso si è interrotto.\n")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(proxy.HasCut());
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 1) << "the server committed what the program never heard of";
    commitInsert("F2");
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 2);
}

namespace {

// 500 rows, of which row 300 fails on both engines (the absolute value of the
// smallest 64-bit integer does not exist): the rows before it come first.
const char* const kFailsAtRow300 =
    "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < 500) "
    "SELECT g, abs(CASE WHEN g = %1 THEN -9223372036854775807 - 1 ELSE g END) AS v FROM s";

// The same statement read through each path: without values (the driver's
// own query) and with values (bound; on PostgreSQL read with libpq).
struct FailingQuery {
    const char* name;
    QString sql;
    QVariantList values;
};
std::vector<FailingQuery> failingQueries()
{
    return {{"without values", QString::fromLatin1(kFailsAtRow300).arg(300), {}},
            {"with values", QString::fromLatin1(kFailsAtRow300).arg("?"), {300}}};
}

} // namespace

// A result that ends in an error is that error however it is read, and
// again at every later read: never the rows before it as a whole result.
TEST_P(Ado, AResultThatFailsPartWayIsAnErrorWhereverItIsRead)
{
    for (const FailingQuery& q : failingQueries()) {
        SCOPED_TRACE(q.name);
        auto walked = open(q.sql, q.values);
        int rows = 0;
        EXPECT_THROW(
            {
                for (; !walked->Eof(); walked->MoveNext())
                    ++rows;
            },
            ado::Error);
        EXPECT_EQ(rows, 299);
        EXPECT_THROW(walked->RecordCount(), ado::Error);
        EXPECT_THROW(walked->Eof(), ado::Error);
        walked->Close();

        auto streamed = open(q.sql, q.values);
        int handed = 0;
        EXPECT_THROW(streamed->forEachRecord([&](const ado::FieldView*) { ++handed; }), ado::Error);
        EXPECT_EQ(handed, 299);
        EXPECT_THROW(streamed->RecordCount(), ado::Error);
        streamed->Close();
    }
    // The connection serves the next statement, the same one included: its
    // earlier failure is not taken for this run's.
    EXPECT_EQ(open(failingQueries().back().sql, {1000})->RecordCount(), 500);
    EXPECT_EQ(open("SELECT COUNT(*) FROM FAM_SCONTI")->Fields(0).Value().toInt(), 0);
}

// A half-read result read to its end because another statement runs: its
// failure is its own, kept for its next read; the other statement goes on.
TEST_P(Ado, AHalfReadResultThatFailsWhenSettledKeepsItsOwnError)
{
    for (const FailingQuery& q : failingQueries()) {
        SCOPED_TRACE(q.name);
        auto first = open(q.sql, q.values);
        first->MoveFirst();
        EXPECT_EQ(first->Fields(0).Value().toInt(), 1);
        auto other = open("SELECT COUNT(*) FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ?", {"ABC"});
        EXPECT_EQ(other->Fields(0).Value().toInt(), 0);
        try {
            first->RecordCount();
            FAIL() << "the first result read as whole";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.message().contains("WITH RECURSIVE")) << e.message().toStdString();
        }
        EXPECT_THROW(first->Eof(), ado::Error);
    }
}

// A session cut part-way through a result, on either reading path.
TEST_P(Ado, AResultCutByABrokenConnectionIsAnError)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "a PostgreSQL session only";
    const QString sql = "SELECT g, repeat('x', 100) FROM generate_series(1, 5000) AS g WHERE g > %1";
    for (const bool withValues : {false, true}) {
        SCOPED_TRACE(withValues ? "with values" : "without values");
        PgProxy proxy;
        ASSERT_TRUE(proxy.IsValid());
        const PgHostScope through(proxy.host());
        auto rs = withValues ? open(sql.arg("?"), {0}) : open(sql.arg(0));
        proxy.CutAfterServerBytes(20000);
        EXPECT_THROW(rs->RecordCount(), ado::Error);
        EXPECT_TRUE(proxy.HasCut());
        EXPECT_THROW(rs->RecordCount(), ado::Error);
        EXPECT_THROW(rs->Eof(), ado::Error);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Ado, ::testing::ValuesIn(Engines()), EngineName);

// Whole numbers are kept whole, however far apart, and keys come distinct in
// the order of their values: a Null first, equal keys counted once each.
TEST(KeyList, WholeNumbersAreKeptWholeAndDistinctInTheirOrder)
{
    constexpr qint64 kLeast = std::numeric_limits<qint64>::min();
    constexpr qint64 kMost = std::numeric_limits<qint64>::max();
    const std::vector<QVariant> given = {4294967303LL, 7LL, QVariant(), kMost, -1LL, 2147483648LL,
                                         7LL, kLeast, 4294967303LL, 2147483647LL, -4294967289LL};
    ado::KeyList keys({ado::KeyList::Kind::Number, ado::KeyList::Kind::Number});
    for (const QVariant& v : given) {
        keys.Add(v);
        keys.Add(v.isNull() ? QVariant(0LL) : QVariant(v.toLongLong() / -2)); // a second column, wide too
        keys.EndKey();
    }
    for (std::size_t k = 0; k < given.size(); ++k) {
        EXPECT_EQ(keys.Value(k, 0), given[k]) << k;
        if (!given[k].isNull())
            EXPECT_EQ(keys.Number(k, 1), given[k].toLongLong() / -2) << k;
    }
    QStringList distinct;
    for (const ado::KeyList::Distinct& d : keys.DistinctKeys())
        distinct << QStringLiteral("%1x%2").arg(keys.IsNull(d.key, 0) ? QStringLiteral("Null")
                                                                        : QString::number(keys.Number(d.key, 0)))
                        .arg(d.times);
    EXPECT_EQ(distinct, QStringList({"Nullx1", QString::number(kLeast) + "x1", "-4294967289x1", "-1x1", "7x2",
                                     "2147483647x1", "2147483648x1", "4294967303x2", QString::number(kMost) + "x1"}))
        << distinct.join(' ').toStdString();
}

TEST(AdoOpen, MissingSqliteFileIsAnErrorNotANewDatabase)
{
    Workspace ws(Engine::Sqlite, false);
    const QString path = ws.root() + "/quira.sqlite";
    EXPECT_THROW(OpenConnection(DbLocation()), ado::Error);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(AdoOpen, ADeletedOrReplacedDatabaseIsSeenByTheNextStatement)
{
    Workspace ws(Engine::Sqlite);
    const QString path = ws.root() + "/quira.sqlite";
    ws.Exec("INSERT INTO FAM_SCONTI VALUES ('A','B','C','D')");
    ASSERT_EQ(ws.Count("FAM_SCONTI"), 1);

    // Replaced: the next statement reads the new file.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(testkit::CreateSqliteDatabase(path).isEmpty());
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 0);
    ws.Exec("INSERT INTO FAM_SCONTI VALUES ('N','B','C','D')");
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 1);

    // Deleted: reading and writing say so, and no file comes back.
    ASSERT_TRUE(QFile::remove(path));
    for (const char* sql : {"SELECT * FROM FAM_SCONTI", "INSERT INTO FAM_SCONTI VALUES ('X','B','C','D')"}) {
        SCOPED_TRACE(sql);
        try {
            ws.Exec(sql);
            FAIL() << "no error";
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.message(), QString("Il database \"%1\" non esiste.").arg(path));
        }
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(AdoOpen, AnActionsStatementsStayOnTheFileItsTransactionBegan)
{
    Workspace ws(Engine::Sqlite);
    const QString path = ws.root() + "/quira.sqlite";
    ws.Exec("INSERT INTO FAM_SCONTI VALUES ('A','B','C','D')");
    OpenConnection(DbLocation());
    const ado::ConnectionPtr action = DbConnection;
    action->BeginTrans();
    OpenConnection(DbLocation());
    DbConnection->Execute("DELETE FROM FAM_SCONTI", {}, -1);

    // Another program puts a new database, with its own families, in place.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(testkit::CreateSqliteDatabase(path).isEmpty());
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "altro-programma");
        other.setDatabaseName(path);
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(QSqlQuery(other).exec("INSERT INTO FAM_STATISTICHE VALUES ('N','B','C','D')"));
        other.close();
    }
    QSqlDatabase::removeDatabase("altro-programma");

    // The rest of the action goes where it began; the vanished file cannot
    // take the commit, and the action fails whole, saying why.
    OpenConnection(DbLocation());
    DbConnection->Execute("DELETE FROM FAM_STATISTICHE", {}, -1);
    try {
        action->CommitTrans();
        FAIL() << "committed into a file that is gone";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QString("Il database \"%1\" è stato eliminato o sostituito").arg(path)))
            << e.message().toStdString();
    }
    action->Close();
    // The next action reads the new file, untouched.
    EXPECT_EQ(ws.Count("FAM_STATISTICHE"), 1);
}

TEST(AdoOpen, AnotherProgramsReaderHoldsAnActionBackNoLongerThanTheBusyTimeoutInAll)
{
    Workspace ws(Engine::Sqlite);
    const QString path = ws.root() + "/quira.sqlite";
    ws.Exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
            "INSERT INTO FAM_SCONTI SELECT 'ABC', 'AB1', 'F' || i, 'Famiglia numero ' || i FROM c");
    ado::SqliteLockWait::SetTimeout(200);
    struct RestoreTimeout {
        ~RestoreTimeout() { ado::SqliteLockWait::SetTimeout(5000); }
    } restore;

    // Another program holds a read transaction on the file; it lets go when
    // told, or after three seconds on its own.
    std::mutex m;
    std::condition_variable cv;
    bool reading = false;
    bool letGo = false;
    std::thread reader([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "lettore");
            db.setDatabaseName(path);
            QSqlQuery q(db);
            if (db.open() && q.exec("BEGIN") && q.exec("SELECT COUNT(*) FROM FAM_SCONTI") && q.next()) {
                std::unique_lock lock(m);
                reading = true;
                cv.notify_all();
                cv.wait_for(lock, std::chrono::seconds(3), [&] { return letGo; });
            }
            q.finish();
            q.exec("COMMIT");
            db.close();
        }
        QSqlDatabase::removeDatabase("lettore");
        std::lock_guard lock(m);
        reading = true; // also when the reader could not start: nobody waits for ever
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return reading; });
    }

    // A deletion of many statements, each writing pages out to the file as a
    // large deletion does. Each such write waits for the reader; were every
    // wait to count from zero, twenty of them would outlast the reader and
    // the deletion would go through late. In all they get the busy timeout.
    OpenConnection(DbLocation());
    const ado::ConnectionPtr action = DbConnection;
    action->Execute("PRAGMA cache_size = 2");
    QString failure;
    try {
        ado::Transaction transaction(action);
        for (int i = 0; i < 20; ++i)
            action->Execute("DELETE FROM FAM_SCONTI WHERE CODICE IN (SELECT CODICE FROM FAM_SCONTI LIMIT 100)", {});
        transaction.Commit();
    } catch (const ado::Error& e) {
        failure = e.message();
    }
    {
        std::lock_guard lock(m);
        letGo = true;
        cv.notify_all();
    }
    reader.join();
    action->Execute("PRAGMA cache_size = -2000");
    EXPECT_EQ(failure, QString::fromUtf8("Un'altra postazione sta modificando gli stessi dati e non ha finito entro 5 "
                                         "secondi; riprovare più tardi.\n(database is locked)"));
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 2000) << "nothing deleted";

    // With the reader gone, the same action goes through at once.
    ws.Exec("DELETE FROM FAM_SCONTI WHERE CODICE = 'F1'");
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 1999);
}

TEST(AdoOpen, ConnectionStringsAreRead)
{
    EXPECT_THROW(ado::parseConnectionString(""), ado::Error);
    EXPECT_THROW(ado::parseConnectionString("Provider=MSDASQL;Data Source=x"), ado::Error);
    const auto jet = ado::parseConnectionString(
        "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/d/q.mdb");
    EXPECT_EQ(jet.engine, ado::ConnectionTarget::Engine::Sqlite);
    EXPECT_EQ(jet.database, "/d/q.mdb");
    const auto sql = ado::parseConnectionString("Provider=SQLOLEDB.1;Network address=;User ID=;Password=;"
                                                "Initial Catalog=quira;Language=italian");
    EXPECT_EQ(sql.engine, ado::ConnectionTarget::Engine::Postgres);
    EXPECT_EQ(sql.database, "quira");
    EXPECT_TRUE(sql.host.isEmpty());
}

// A server older than the oldest the program works with is refused when the
// program connects, by its version; 13 and later pass.
TEST(AdoOpen, PostgresServersBeforeTheOldestSupportedAreRefused)
{
    const struct {
        int serverVersion;
        QString refusal;
    } cases[] = {
        {90624, "Il server PostgreSQL è della versione 9.6: VukQuira richiede PostgreSQL 13 o successivo."},
        {120022, "Il server PostgreSQL è della versione 12: VukQuira richiede PostgreSQL 13 o successivo."},
        {129999, "Il server PostgreSQL è della versione 12: VukQuira richiede PostgreSQL 13 o successivo."},
        {130000, ""},
        {130023, ""},
        {180007, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ado::postgresVersionRefusal(c.serverVersion), c.refusal) << c.serverVersion;
}

// Opens a PostgreSQL database on a server that is not there (its socket's
// folder does not exist), and returns what was said.
QString openWithNoServer()
{
    ado::Connection conn;
    conn.ConnectionString = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=quira;Network Address=%1")
                                .arg(QDir::temp().filePath(QStringLiteral("vq-no-server-here")));
    try {
        conn.Open();
    } catch (const ado::Error& e) {
        EXPECT_FALSE(conn.IsOpen());
        return e.message();
    }
    ADD_FAILURE() << "a database with no server was opened";
    return {};
}

// A server that cannot be reached, a refused user, a missing database: each
// is said in Italian, libpq's own words following as a detail on a line of
// their own. No server is needed: the socket's folder does not exist.
TEST(AdoOpen, AFailedPostgresConnectionSaysWhyInItalian)
{
    const QString said = openWithNoServer();
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("Impossibile collegarsi al server del database per aprire \"quira\": "
                                                  "il server non è in funzione, o non accetta collegamenti "
                                                  "all'indirizzo indicato.\n(")))
        << said.toStdString();

    const struct {
        const char* words;
        QString said;
    } cases[] = {
        {"connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  password authentication failed for "
         "user \"anna\"\n",
         "Il server del database ha rifiutato il collegamento a \"quira\": utente o password non accettati.\n("
         "connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL: password authentication failed for "
         "user \"anna\")"},
        {"connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: FATAL:  database \"quira\" does "
         "not exist\n",
         "Il database \"quira\" non esiste sul server.\n(connection to server on socket "
         "\"/run/postgresql/.s.PGSQL.5432\" failed: FATAL: database \"quira\" does not exist)"},
        {"connection to server at \"db\" (10.0.0.5), port 5432 failed: timeout expired\n",
         QString::fromUtf8("Impossibile collegarsi al server del database per aprire \"quira\": il server non è in "
                           "funzione, o non accetta collegamenti all'indirizzo indicato.\n(connection to server at "
                           "\"db\" (10.0.0.5), port 5432 failed: timeout expired)")},
        {"connection to server at \"db\" (10.0.0.5), port 5432 failed: Connection timed out\n\tIs the server "
         "running on that host and accepting TCP/IP connections?\n",
         QString::fromUtf8("Impossibile collegarsi al server del database per aprire \"quira\": il server non è in "
                           "funzione, o non accetta collegamenti all'indirizzo indicato.\n(connection to server at "
                           "\"db\" (10.0.0.5), port 5432 failed: Connection timed out Is the server running on that "
                           "host and accepting TCP/IP connections?)")},
        {"server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n",
         QString::fromUtf8("Impossibile aprire il database \"quira\": il server del database non risponde, o il "
                           "collegamento con esso si è interrotto.\n(server closed the connection unexpectedly This "
                           "probably means the server terminated abnormally)")},
        {"out of memory", "Impossibile aprire il database \"quira\".\n(out of memory)"},
        {"", "Impossibile aprire il database \"quira\"."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ado::postgresOpenFailure(QStringLiteral("quira"), QString::fromUtf8(c.words)), c.said) << c.words;
}

// On an Italian desk libpq would translate its words, and the reason would
// no longer be told apart: the same server out of reach reads the same.
TEST(AdoOpen, AnUnreachableServerIsToldApartOnAnItalianDesk)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
        GTEST_SKIP() << "this machine has no Italian locale (it_IT.UTF-8) to read libpq's words in";
    const QString said = openWithNoServer();
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("Impossibile collegarsi al server del database per aprire \"quira\": ")))
        << said.toStdString();
}

// How a failure reads, whatever the engine and whichever of the layer's
// paths met it: the reason never empty, in Italian first where the engine's
// words alone would not tell the user (another desk's lock, a lost or ended
// session), and never an empty pair of brackets, nor an empty line for a
// statement that has no text.
TEST(AdoMessages, AFailureReadsAsItsReasonThenTheStatement)
{
    const QString lock = QString::fromUtf8("Un'altra postazione sta modificando gli stessi dati e non ha finito entro 5 "
                                           "secondi; riprovare più tardi.");
    const QString lost =
        QString::fromUtf8("Il server del database non risponde, o il collegamento con esso si è interrotto.");
    const struct {
        const char* name;
        QSqlError error;
        QString sql;
        QString said;
        bool rowAtFault;
    } cases[] = {
        {"SQLite's busy wait ran out", QSqlError("", "database is locked", QSqlError::StatementError, "5"),
         "DELETE FROM FAM_SCONTI", lock + "\n(database is locked)", false},
        {"SQLite's table lock, extended code", QSqlError("", "database table is locked", QSqlError::StatementError, "262"),
         "DELETE FROM FAM_SCONTI", lock + "\n(database table is locked)", false},
        {"PostgreSQL's lock_timeout",
         QSqlError("QPSQL: Unable to create query", "ERROR:  canceling statement due to lock timeout\n(55P03)",
                   QSqlError::StatementError, "55P03"),
         "DELETE FROM FAM_SCONTI", lock + "\n(ERROR:  canceling statement due to lock timeout\n(55P03))", false},
        {"a session the administrator ended",
         QSqlError("QPSQL: Unable to create query",
                   "FATAL:  terminating connection due to administrator command\n(57P01)", QSqlError::StatementError,
                   "57P01"),
         "SELECT 1", lost + "\nFATAL:  terminating connection due to administrator command\n(57P01)\n(SELECT 1)", false},
        {"a lost answer, with Qt's empty state",
         QSqlError("QPSQL: Unable to create query", "server closed the connection unexpectedly\n()",
                   QSqlError::StatementError, ""),
         "SELECT 1", lost + "\nserver closed the connection unexpectedly\n(SELECT 1)", false},
        {"a refusal of a statement without text",
         QSqlError("QPSQL: Unable to create query", "ERROR:  syntax error at end of input\n(42601)",
                   QSqlError::StatementError, "42601"),
         "", "ERROR:  syntax error at end of input\n(42601)", false},
        {"a row refused", QSqlError("", "UNIQUE constraint failed: FAM_SCONTI.CODICE", QSqlError::StatementError, "19"),
         "INSERT INTO FAM_SCONTI", "UNIQUE constraint failed: FAM_SCONTI.CODICE\n(INSERT INTO FAM_SCONTI)", true},
        {"no words at all", QSqlError(), "SELECT 1",
         QString::fromUtf8("Il database non ha indicato il motivo dell'errore.\n(SELECT 1)"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ado::Error e = ado::statementError(c.error, c.sql);
        EXPECT_EQ(e.message().toStdString(), c.said.toStdString());
        EXPECT_EQ(e.RowAtFault(), c.rowAtFault);
    }
    EXPECT_EQ(ado::noAnswerMessage(" \n"), lost);
}

} // namespace

namespace {

// Ends a server session from another one, as an administrator does; when
// asked, returns once the server has let it go.
void terminateSession(const QString& pid, bool waitForTheEnd)
{
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "amministratore");
        admin.setDatabaseName("postgres");
        ASSERT_TRUE(admin.open());
        QSqlQuery q(admin);
        ASSERT_TRUE(q.exec("SELECT pg_terminate_backend(" + pid + ")"));
        for (int i = 0; waitForTheEnd && i < 10000; ++i) {
            ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + pid) && q.next());
            if (q.value(0).toInt() == 0)
                break;
            QThread::msleep(1);
        }
        q = QSqlQuery();
        admin.close();
    }
    QSqlDatabase::removeDatabase("amministratore");
}

} // namespace

// The server ends a desk's session (a restart, pg_terminate_backend): at most
// the action that meets the end fails, whether the server's farewell has
// arrived before it or arrives during it; the next one works on a new session.
TEST(AdoOnALostServer, OnlyTheActionThatMeetsTheDropFails)
{
    VQ_SKIP_WITHOUT_POSTGRES();
    for (bool waitForTheEnd : {false, true}) {
        SCOPED_TRACE(waitForTheEnd ? "the session ended before the next action" : "the session ends meanwhile");
        Workspace ws(Engine::Postgres);
        ws.Exec("INSERT INTO FAM_SCONTI VALUES ('A','B','C','D')");
        const QString sql = "SELECT COUNT(*) FROM FAM_SCONTI WHERE SIGLA_PRODUTTORE = ?";
        ASSERT_EQ(ws.Scalar(sql, {"A"}).toInt(), 1); // prepared on the session
        terminateSession(ws.Scalar("SELECT pg_backend_pid()").toString(), waitForTheEnd);

        QStringList outcomes;
        for (int action = 0; action < 3; ++action) {
            try {
                outcomes << ws.Scalar(sql, {"A"}).toString();
            } catch (const ado::Error& e) {
                outcomes << e.message();
            }
        }
        EXPECT_EQ(outcomes.mid(1).join(", ").toStdString(), "1, 1") << outcomes.join("\n").toStdString();
    }
}

// An administrator ends the session in the middle of an action: the
// statement that meets the end says that the server was lost, then the
// server's own words.
TEST(AdoOnALostServer, ASessionTheServerEndedIsSaidAsALostServer)
{
    VQ_SKIP_WITHOUT_POSTGRES();
    Workspace ws(Engine::Postgres);
    const std::pair<const char*, std::function<void()>> statements[] = {
        {"a statement run by Qt's driver",
         [] { DbConnection->Execute("DELETE FROM FAM_SCONTI WHERE CODICE = ?", {"F1"}); }},
        {"a query read as the server sends it",
         [] {
             ado::Recordset rs;
             rs.ActiveConnection = DbConnection;
             rs.Source = QStringLiteral("SELECT CODICE FROM FAM_SCONTI WHERE CODICE = ?");
             rs.Parameters = {"F1"};
             rs.Open();
         }},
    };
    for (const auto& [name, statement] : statements) {
        SCOPED_TRACE(name);
        OpenConnection(DbLocation());
        ado::Transaction transaction(DbConnection);
        terminateSession(DbConnection->SessionFact("SELECT pg_backend_pid()").value(0).toString(), true);
        QString said;
        try {
            statement();
        } catch (const ado::Error& e) {
            said = e.message();
        }
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(
            "Il server del database non risponde, o il collegamento con esso si è interrotto.\n")))
            << said.toStdString();
        EXPECT_TRUE(said.contains("terminating connection due to administrator command")) << said.toStdString();
    }
}

namespace {

bool shellSucceeds(const QString& command)
{
    const int status = std::system(command.toLocal8Bit().constData());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A throwaway server listening on 127.0.0.1 inside the test's own network
// namespace, stopped at the end of the scope.
class TcpThrowawayServer
{
public:
    explicit TcpThrowawayServer(int port)
    {
        QProcess start;
        start.start(QStringLiteral(VQ_SCRIPTS_DIR "/pg-throwaway"), {QStringLiteral("start"), QString::number(port)});
        if (!start.waitForFinished(60000) || start.exitCode() != 0) {
            error_ = QString::fromLocal8Bit(start.readAllStandardError());
            return;
        }
        const QString env = QString::fromLocal8Bit(start.readAllStandardOutput());
        const qsizetype at = env.indexOf(QStringLiteral("VQ_PG_DIR='"));
        if (at >= 0)
            dir_ = env.mid(at + 11).section(u'\'', 0, 0);
        if (dir_.isEmpty())
            error_ = env;
    }
    ~TcpThrowawayServer()
    {
        if (!dir_.isEmpty())
            QProcess::execute(QStringLiteral(VQ_SCRIPTS_DIR "/pg-throwaway"), {QStringLiteral("stop"), dir_});
    }
    TcpThrowawayServer(const TcpThrowawayServer&) = delete;
    TcpThrowawayServer& operator=(const TcpThrowawayServer&) = delete;
    const QString& error() const { return error_; }

private:
    QString dir_;
    QString error_;
};

} // namespace

// The network between the desk and the server goes silent in the middle of an
// action (both ends open, nothing carried). The action fails within about
// half a minute saying the server does not answer, nothing of it stays, and
// once the network is back the next action opens a new session and works.
// The silence is a loopback that drops every packet, inside a network
// namespace of the test's own: the test runs itself again there.
TEST(AdoOnASilentNetwork, TheActionFailsWithinTheBoundAndTheNextOneReconnects)
{
    // A PostgreSQL test like the others, though it starts its own server:
    // without the test script's, it is skipped, and its run inside the
    // namespace inherits the variable.
    VQ_SKIP_WITHOUT_POSTGRES();
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    if (qEnvironmentVariable("VQ_SILENT_NETWORK") != QLatin1String("inside")) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root for a network namespace and a queueing discipline on its loopback";
        if (!shellSucceeds(QStringLiteral(
                "unshare -n sh -c 'ip link set lo up && tc qdisc add dev lo root blackhole' >/dev/null 2>&1")))
            GTEST_SKIP() << "unshare -n, ip, or tc with the blackhole discipline is not available here";
        QProcess inside;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VQ_SILENT_NETWORK"), QStringLiteral("inside"));
        inside.setProcessEnvironment(env);
        inside.setProcessChannelMode(QProcess::MergedChannels);
        inside.start(QStringLiteral("unshare"),
                     {QStringLiteral("-n"), QCoreApplication::applicationFilePath(),
                      QStringLiteral("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
        const bool ended = inside.waitForFinished(100000);
        if (!ended)
            inside.kill();
        const std::string out = inside.readAll().toStdString();
        ASSERT_TRUE(ended) << out;
        EXPECT_EQ(inside.exitCode(), 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        return;
    }

    ASSERT_TRUE(shellSucceeds(QStringLiteral("ip link set lo up")));
    constexpr int kPort = 54329;
    const TcpThrowawayServer server(kPort);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    qputenv("PGHOST", "127.0.0.1");
    qputenv("PGPORT", QByteArray::number(kPort));
    qputenv("PGUSER", "postgres");
    Workspace ws(Engine::Postgres);
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ABC", "AB1", "F1", "Uno"});
    const auto deleteFamily = [](int sleepSeconds) {
        OpenConnection(DbLocation());
        ado::Transaction transaction(DbConnection);
        DbConnection->Execute("DELETE FROM FAM_SCONTI WHERE CODICE = ?", {"F1"});
        if (sleepSeconds > 0)
            DbConnection->Execute(QStringLiteral("SELECT pg_sleep(%1)").arg(sleepSeconds));
        transaction.Commit();
    };

    // Silent from the second second of the action on, while the server works.
    std::thread silence([] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        shellSucceeds(QStringLiteral("tc qdisc add dev lo root blackhole"));
    });
    QElapsedTimer waited;
    waited.start();
    QString said;
    try {
        deleteFamily(3);
    } catch (const ado::Error& e) {
        said = e.message();
    }
    const qint64 seconds = waited.elapsed() / 1000;
    silence.join();
    ASSERT_TRUE(shellSucceeds(QStringLiteral("tc qdisc del dev lo root")));
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("Il server del database non risponde"))) << said.toStdString();
    EXPECT_LE(seconds, 35) << "noticed after " << seconds << " s";
    std::printf("the silent server was noticed after %lld s\n", static_cast<long long>(seconds));

    EXPECT_EQ(ws.Count("FAM_SCONTI"), 1) << "nothing of the action stays";
    // The server ended the silent session too, so its lock on the row is gone.
    deleteFamily(0);
    EXPECT_EQ(ws.Count("FAM_SCONTI"), 0);
}
