#include "platform/ado/Connection.h"

#include "platform/ado/ConnectionString.h"
#include "platform/ado/Error.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <memory>

namespace ado {
namespace {

// Which file a pooled SQLite handle has open. A file deleted or replaced
// while the program runs keeps its old handle working on the vanished file:
// each reuse compares the file there now with this one.
struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const QString& path)
{
    FileIdentity id;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        id.exists = true;
        id.device = quint64(st.st_dev);
        id.inode = quint64(st.st_ino);
    }
    return id;
}

struct PoolEntry {
    bool inTransaction = false;
    std::map<QString, std::unique_ptr<QSqlQuery>> statements;
    QString file; // SQLite only
    FileIdentity identity;
    const void* reader = nullptr; // see Connection::holdReader
    std::function<void()> finishReader;
};

std::map<QString, PoolEntry>& pool()
{
    static std::map<QString, PoolEntry> entries;
    return entries;
}

// The half-read result on this database reads its rest now.
void settleReader(PoolEntry& entry)
{
    if (!entry.reader)
        return;
    const std::function<void()> finish = std::move(entry.finishReader);
    entry.reader = nullptr;
    entry.finishReader = nullptr;
    finish();
}

void settleReader(const QString& name)
{
    if (auto it = pool().find(name); it != pool().end())
        settleReader(it->second);
}

QString poolNameFor(const QString& connectionString)
{
    return QStringLiteral("vq-pool:") + connectionString;
}

// Releasing a prepared statement on PostgreSQL deallocates it on the server;
// with the session gone (or replaced) Qt's driver writes a warning of its own
// to standard error for each one. The pool drops them knowing that, so the
// warning is held back while it does; any other message passes.
class QuietStatementRelease
{
public:
    QuietStatementRelease() { previous() = qInstallMessageHandler(&filter); }
    ~QuietStatementRelease() { qInstallMessageHandler(previous()); }
    QuietStatementRelease(const QuietStatementRelease&) = delete;
    QuietStatementRelease& operator=(const QuietStatementRelease&) = delete;

private:
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.startsWith(QLatin1String("Unable to free statement")))
            return;
        if (previous())
            previous()(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
};

void closePooled(const QString& name)
{
    settleReader(name);
    auto it = pool().find(name);
    if (it != pool().end()) {
        const QuietStatementRelease quiet;
        it->second.statements.clear();
        pool().erase(it);
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isOpen())
        db.close();
}

// Whether a pooled handle still reaches what its connection string names:
// the same SQLite file, or a live PostgreSQL session (a lost server leaves
// the handle "open" but dead, and every later statement would fail).
bool pooledStillValid(const QString& name, const QSqlDatabase& db)
{
    auto it = pool().find(name);
    if (it == pool().end())
        return false;
    // An action's statements stay on the handle its transaction began on:
    // opened anew, the rest of the action would run outside the transaction,
    // committed at once in whatever file is there now.
    if (it->second.inTransaction)
        return true;
    if (!it->second.file.isEmpty())
        return identityOf(it->second.file) == it->second.identity;
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0)) {
        PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
        return conn && PQstatus(conn) == CONNECTION_OK;
    }
    return true;
}

void openPooled(const QString& name, const QString& connectionString)
{
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && pooledStillValid(name, db))
            return;
        // The statements prepared on the old handle go before it reopens.
        db = QSqlDatabase();
        closePooled(name);
    }
    const ConnectionTarget target = parseConnectionString(connectionString);
    FileIdentity identity;
    QSqlDatabase db;
    if (target.engine == ConnectionTarget::Engine::Sqlite) {
        // The SQLite driver would quietly create a new empty database; the
        // program must never work on one by mistake.
        identity = identityOf(target.database);
        if (!identity.exists)
            throw Error(QStringLiteral("Il database \"%1\" non esiste.").arg(target.database));
        db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(target.database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setDatabaseName(target.database);
        db.setHostName(target.host);
        db.setUserName(target.user);
        db.setPassword(target.password);
    }
    if (!db.isValid())
        throw Error(QStringLiteral("Driver di database non disponibile per \"%1\".").arg(target.database));
    if (!db.open()) {
        const QString msg = databaseMessage(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw Error(QStringLiteral("Impossibile aprire il database \"%1\": %2").arg(target.database, msg));
    }
    PoolEntry entry;
    if (target.engine == ConnectionTarget::Engine::Sqlite) {
        entry.file = target.database;
        entry.identity = identity;
    }
    pool()[name] = std::move(entry);
}

} // namespace

QString databaseMessage(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

bool SqliteRowAtFault(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return true;
    default:
        return false;
    }
}

bool PostgresRowAtFault(const QString& sqlState)
{
    return sqlState.startsWith(QLatin1String("22")) || sqlState.startsWith(QLatin1String("23"))
           || sqlState.startsWith(QLatin1String("P0"));
}

Error statementError(const QSqlError& error, const QString& sql)
{
    // The drivers' native code: a SQLSTATE has always five characters,
    // SQLite's result codes at most four digits.
    const QString code = error.nativeErrorCode();
    const bool rowAtFault = code.size() == 5 ? PostgresRowAtFault(code) : SqliteRowAtFault(code.toInt());
    Error e(QStringLiteral("%1\n(%2)").arg(databaseMessage(error), sql));
    e.SetRowAtFault(rowAtFault);
    return e;
}

void execBound(QSqlQuery& query, const QVariantList& params, const QString& sqlForMessage)
{
    for (qsizetype i = 0; i < params.size(); ++i)
        query.bindValue(int(i), params[i]);
    if (!query.exec())
        throw statementError(query.lastError(), sqlForMessage);
}

Connection::~Connection()
{
    if (ownsTransaction_) {
        try {
            RollbackTrans();
        } catch (...) {
        }
    }
}

void Connection::Open(const QString&, const QString&, int)
{
    const QString name = poolNameFor(ConnectionString);
    openPooled(name, ConnectionString);
    poolName_ = name;
    open_ = true;
}

void Connection::Close()
{
    if (!open_)
        return;
    if (ownsTransaction_)
        RollbackTrans();
    open_ = false;
}

void Connection::requireOpen() const
{
    if (!open_)
        throw Error(QStringLiteral("Connessione al database non aperta."));
}

QSqlDatabase Connection::handle() const
{
    requireOpen();
    return QSqlDatabase::database(poolName_, false);
}

QSqlDatabase Connection::database() const
{
    requireOpen();
    settleReader(poolName_);
    return handle();
}

void Connection::holdReader(const void* reader, std::function<void()> finish)
{
    requireOpen();
    PoolEntry& entry = pool()[poolName_];
    if (entry.reader != reader)
        settleReader(entry);
    entry.reader = reader;
    entry.finishReader = std::move(finish);
}

void Connection::releaseReader(const void* reader)
{
    auto it = pool().find(poolName_);
    if (it != pool().end() && it->second.reader == reader) {
        it->second.reader = nullptr;
        it->second.finishReader = nullptr;
    }
}

bool Connection::IsPostgres() const
{
    return handle().driverName() == QLatin1String("QPSQL");
}

QSqlQuery& Connection::cachedQuery(const QString& sql)
{
    requireOpen();
    settleReader(poolName_);
    auto& statements = pool()[poolName_].statements;
    auto it = statements.find(sql);
    if (it != statements.end())
        return *it->second;
    auto query = std::make_unique<QSqlQuery>(database());
    query->setForwardOnly(true);
    if (!query->prepare(sql))
        throw statementError(query->lastError(), sql);
    return *statements.emplace(sql, std::move(query)).first->second;
}

int Connection::Execute(const QString& sql, const QVariantList& params, int)
{
    requireOpen();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (params.isEmpty()) {
        // Without values there is nothing to bind, and some statements
        // (definitions on PostgreSQL) cannot be prepared at all.
        if (!query.exec(sql))
            throw statementError(query.lastError(), sql);
        return query.numRowsAffected();
    }
    if (!query.prepare(sql))
        throw statementError(query.lastError(), sql);
    execBound(query, params, sql);
    return query.numRowsAffected();
}

bool Connection::InTransaction() const
{
    if (!open_)
        return false;
    auto it = pool().find(poolName_);
    return it != pool().end() && it->second.inTransaction;
}

void Connection::BeginTrans()
{
    requireOpen();
    PoolEntry& entry = pool()[poolName_];
    if (entry.inTransaction)
        throw Error(QStringLiteral("Una transazione è già in corso su questo database."));
    QSqlDatabase db = database();
    if (db.driverName() == QLatin1String("QSQLITE")) {
        // A deferred transaction reads the schema first and upgrades to a
        // write later; SQLite refuses that upgrade at once, without the busy
        // wait, while another program holds the write lock. Taking the write
        // lock at the start waits for it up to the busy timeout.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw Error(databaseMessage(begin.lastError()));
    } else if (!db.transaction()) {
        throw Error(databaseMessage(db.lastError()));
    }
    entry.inTransaction = true;
    ownsTransaction_ = true;
}

void Connection::CommitTrans()
{
    requireOpen();
    PoolEntry& entry = pool()[poolName_];
    QSqlDatabase db = database();
    if (!db.commit()) {
        QString msg = databaseMessage(db.lastError());
        if (!entry.file.isEmpty() && identityOf(entry.file) != entry.identity)
            msg = QStringLiteral("Il database \"%1\" è stato eliminato o sostituito durante l'operazione, che è "
                                 "stata annullata (%2).")
                      .arg(entry.file, msg);
        db.rollback();
        entry.inTransaction = false;
        ownsTransaction_ = false;
        throw Error(msg);
    }
    entry.inTransaction = false;
    ownsTransaction_ = false;
}

void Connection::RollbackTrans()
{
    requireOpen();
    PoolEntry& entry = pool()[poolName_];
    QSqlDatabase db = database();
    // Statements still active would keep SQLite from rolling back.
    for (auto& [sql, query] : entry.statements)
        query->finish();
    const bool ok = db.rollback();
    entry.inTransaction = false;
    ownsTransaction_ = false;
    if (!ok)
        throw Error(databaseMessage(db.lastError()));
}

void closeAllPooledConnections()
{
    const QuietStatementRelease quiet;
    for (auto& [name, entry] : pool())
        settleReader(entry);
    for (auto& [name, entry] : pool()) {
        entry.statements.clear();
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    pool().clear();
}

} // namespace ado
