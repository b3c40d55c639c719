#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlDriver;
class QSqlQuery;
struct sqlite3;

namespace ado {

// How long an action waits for a lock another program holds (another desk's
// transaction on the same rows or the same file) before it gives up.
inline constexpr int BusyTimeoutMs = 5000;

// How long a PostgreSQL server reached over the network may stay silent (the
// network carries nothing, both ends still open) before the statement waiting
// for it fails.
inline constexpr int ServerSilenceTimeoutMs = 20000;

// The ADO connection subset the program uses. Callers hold it by shared
// pointer, as ADO object references are held: a recordset keeps its
// connection alive. Underneath, every Connection with the same connection
// string shares one pooled database handle, so opening a "new" connection per
// statement costs nothing.
class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString ConnectionString;

    // User ID, password and options are accepted for fidelity; the
    // credentials come from the connection string or libpq's defaults.
    void Open(const QString& userId = {}, const QString& password = {}, int options = -1);
    void Close();
    bool IsOpen() const { return open_; }

    // Runs one statement that returns no rows; values bind to its '?' marks
    // in order. Returns the number of rows affected.
    int Execute(const QString& sql, const QVariantList& params = {}, int options = -1);

    // One transaction per pooled database. A connection that began one and
    // is closed or destroyed without committing rolls it back.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // Serialises the transactions that name the same lock: taken inside a
    // transaction, held until it commits or rolls back; another program's
    // transaction naming it waits here, up to BusyTimeoutMs. On SQLite the
    // write lock every transaction takes at its start already serialises
    // writers, so nothing more is needed there. A shared lock waits only for
    // an exclusive one of the same name, and makes an exclusive one wait.
    enum class LockMode { Exclusive, Shared };
    void LockForTransaction(const QString& name, LockMode mode = LockMode::Exclusive);

    bool IsPostgres() const;
    // The PostgreSQL server's version as its server_version_num (150004 for
    // 15.4); 0 on SQLite.
    int ServerVersion() const;
    QSqlDatabase database() const;

    // A statement prepared once per pooled database and reused afterwards.
    QSqlQuery& cachedQuery(const QString& sql);
    // The first row of a query whose answer cannot change while the session
    // lasts (the database's character type, say): asked once per session.
    QVariantList SessionFact(const QString& sql);

    // A recordset that has not yet read all of its result: before the
    // database serves any other statement, finish is called to read the rest,
    // so a result left half-read never loses rows to the next statement. When
    // its rest fails, finish keeps the error on that recordset, whose next
    // read throws it; the statement that made it read goes on and fails only
    // of its own failure. One reader per pooled database; a new one finishes
    // the one before.
    void holdReader(const void* reader, std::function<void()> finish);
    void releaseReader(const void* reader);

private:
    void requireOpen() const;
    QSqlDatabase handle() const;

    QString poolName_;
    bool open_ = false;
    bool ownsTransaction_ = false;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// Closes every pooled database handle (end of program, tests that remove a
// database). Open Connection objects must not be used afterwards.
void closeAllPooledConnections();

// The oldest PostgreSQL server the program works with (server_version_num).
inline constexpr int OldestPostgres = 130000;
// The message that refuses a PostgreSQL server of this version
// (server_version_num) when it is opened; empty for a version the program
// works with.
QString postgresVersionRefusal(int serverVersion);

// The database's own words for a failed statement or open (an empty pair of
// brackets where Qt's driver found no state left out).
QString databaseMessage(const QSqlError& error);

// The reason a failure is shown with, never empty: in Italian first where the
// engine's words alone would not tell the user (another desk's lock held past
// the busy timeout, a wait the server broke, a server lost or that ended the
// session), the engine's words after it. A failure without any words is told
// by the state of the driver's connection, when given.
QString failureReason(const QSqlError& error, const QSqlDriver* driver = nullptr);

// What a driver's connection says of itself once Qt's driver has found it
// broken and closed it (every statement after that fails without a word):
// the Italian reason; empty while it is open and working.
QString connectionLoss(const QSqlDriver* driver);

// A PostgreSQL database that could not be opened: the reason in Italian,
// then libpq's words.
QString postgresOpenFailure(const QString& database, const QString& words);

// A failure where no answer came from the server (the connection broke, or
// the server stopped answering): says so before libpq's words.
QString noAnswerMessage(const QString& words);

// The text of a failed statement's message: the database's words, then the
// start of the statement, cut to a line (nothing for an empty statement).
QString statementMessage(const QString& reason, const QString& sql);

// A failed statement: its reason (failureReason), then the statement; a lock
// or a wait the server broke is about the data, and names no statement.
class Error;
Error statementError(const QSqlError& error, const QString& sql, const QSqlDriver* driver = nullptr);
Error statementError(const QSqlQuery& query, const QString& sql);
// The same for a statement driven with sqlite3 directly: the handle's last
// failure, worded as Qt's driver words it.
Error sqliteStatementError(sqlite3* db, const QString& sql);

// Runs a prepared query with its values bound; throws ado::Error on failure.
void execBound(QSqlQuery& query, const QVariantList& params, const QString& sqlForMessage);

// The statements this layer has sent to a database since the program
// started, each one a round trip to a server: benchmarks count with it what a
// window's action costs at a distance.
quint64 StatementsRun();
// Counts one statement sent (the layer's own statement paths call it).
void countStatement();

} // namespace ado
