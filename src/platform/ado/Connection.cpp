#include "platform/ado/Connection.h"

#include "platform/ado/ConnectionString.h"
#include "platform/ado/Error.h"
#include "platform/ado/PostgresReader.h"
#include "platform/ado/SqliteLockWait.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <locale.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <memory>

namespace ado {
namespace {

// The keepalive probing both ends of a PostgreSQL session do: the first
// probe after this many idle seconds, then one as often, and the session
// counted lost after so many unanswered, ServerSilenceTimeoutMs in all.
constexpr int kKeepaliveSeconds = ServerSilenceTimeoutMs / 1000 / 4;
constexpr int kKeepaliveProbes = 3;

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

// How many times a statement has met the end of its server session (the
// server restarted, or ended the session). A session that met it can still
// read as open until libpq next reads from it, so every PostgreSQL handle
// opened before the latest such end is opened anew at its next use.
unsigned& sessionEndsSeen()
{
    static unsigned count = 0;
    return count;
}

// The server ended the session: an administrator's or a shutdown's command
// (57P01-57P03), or a connection exception (class 08); libpq's own "no
// connection" and "closed the connection" carry no code at all.
void noteIfSessionEnded(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("57P0")) || code.startsWith(QLatin1String("08"))
        || (code.isEmpty() && error.type() != QSqlError::NoError))
        ++sessionEndsSeen();
}

// No answer came from the server: libpq's own words about the connection (it
// broke, or the server stayed silent past the keepalive), which carry no
// SQLSTATE. The server's refusals always carry one. SQLite's errors carry
// their result code, but for a transaction Qt's driver drops it: only a
// failure on PostgreSQL (or of no known driver, those of this layer's own
// libpq paths) can be a lost answer.
bool answerLost(const QSqlError& error, const QSqlDriver* driver = nullptr)
{
    return (!driver || driver->dbmsType() == QSqlDriver::PostgreSQL) && error.type() != QSqlError::NoError
           && error.nativeErrorCode().isEmpty() && !error.databaseText().trimmed().isEmpty();
}

// The session is gone: its answer was lost, or the server ended it (an
// administrator's or a shutdown's command, a connection exception).
bool sessionLost(const QSqlError& error, const QSqlDriver* driver)
{
    const QString code = error.nativeErrorCode();
    return answerLost(error, driver) || code.startsWith(QLatin1String("57P0")) || code.startsWith(QLatin1String("08"));
}

// Another desk held a lock past the busy timeout: PostgreSQL's lock_timeout,
// or SQLite's busy and locked results (its codes, extended or not, have at
// most four digits; a SQLSTATE has five characters).
bool lockHeldTooLong(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("55P03"))
        return true;
    bool number = false;
    const int result = code.size() < 5 ? code.toInt(&number) : 0;
    return number && ((result & 0xff) == SQLITE_BUSY || (result & 0xff) == SQLITE_LOCKED);
}

// The server broke a cycle of waits between this desk and others by undoing
// this desk's transaction.
bool deadlockBroken(const QSqlError& error)
{
    return error.nativeErrorCode() == QLatin1String("40P01");
}

// libpq writes why a connection failed in the desk's language, and the
// reasons are told apart by its words: while a session is being opened the
// thread reads the C library's messages untranslated, so that an Italian
// desk gets the same Italian reason as any other, libpq's words following.
class UntranslatedLibraryMessages
{
public:
    UntranslatedLibraryMessages()
    {
        if (const locale_t base = duplocale(LC_GLOBAL_LOCALE)) {
            untranslated_ = newlocale(LC_MESSAGES_MASK, "C", base);
            if (untranslated_)
                previous_ = uselocale(untranslated_);
            else
                freelocale(base);
        }
    }
    ~UntranslatedLibraryMessages()
    {
        if (untranslated_) {
            uselocale(previous_);
            freelocale(untranslated_);
        }
    }
    UntranslatedLibraryMessages(const UntranslatedLibraryMessages&) = delete;
    UntranslatedLibraryMessages& operator=(const UntranslatedLibraryMessages&) = delete;

private:
    locale_t untranslated_ = locale_t(0);
    locale_t previous_ = locale_t(0);
};

struct PoolEntry {
    bool inTransaction = false;
    unsigned sessionEndsAtOpen = 0;
    std::map<QString, std::unique_ptr<QSqlQuery>> statements;
    QString file; // SQLite only
    FileIdentity identity;
    // SQLite only: the one allowance for the lock waits of each action.
    std::unique_ptr<SqliteLockWait> lockWait;
    sqlite3* sqlite = nullptr; // SQLite only, when driven through the library we link
    const void* reader = nullptr; // see Connection::holdReader
    std::function<void()> finishReader;
    std::map<QString, QVariantList> sessionFacts; // see Connection::SessionFact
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

void endTransaction(PoolEntry& entry)
{
    entry.inTransaction = false;
    if (entry.lockWait)
        entry.lockWait->EndTransaction();
}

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
    if (PGconn* conn = postgresConnectionOf(db.driver())) {
        if (it->second.sessionEndsAtOpen != sessionEndsSeen())
            return false;
        // libpq notices a session the server ended only when it reads: the
        // server's farewell, then the closed socket behind it. Reading what
        // is waiting now sees a restart or an ended session before this
        // action's first statement meets it.
        for (int read = 0; read < 2 && conn && PQstatus(conn) == CONNECTION_OK; ++read)
            if (!PQconsumeInput(conn))
                break;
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
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteLockWait::Timeout()));
    } else {
        db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setDatabaseName(target.database);
        db.setHostName(target.host);
        db.setUserName(target.user);
        db.setPassword(target.password);
        // Over TCP a network that stops carrying anything leaves both ends
        // open: without these a statement would wait for its answer for
        // hours. Keepalives probe an idle session and the user timeout ends
        // one whose data goes unacknowledged, both after about
        // ServerSilenceTimeoutMs; libpq ignores them on a local socket.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=%2;"
                                            "keepalives_interval=%2;keepalives_count=%3;tcp_user_timeout=%4")
                                 .arg(ServerSilenceTimeoutMs / 1000)
                                 .arg(kKeepaliveSeconds)
                                 .arg(kKeepaliveProbes)
                                 .arg(ServerSilenceTimeoutMs));
    }
    if (!db.isValid())
        throw Error(QStringLiteral("Driver di database non disponibile per \"%1\".").arg(target.database));
    // A session that could not be made ready goes, and so does its name.
    const auto giveUp = [&](const QString& message) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return Error(message);
    };
    const bool postgres = target.engine == ConnectionTarget::Engine::Postgres;
    bool opened = false;
    QString msg;
    {
        UntranslatedLibraryMessages untranslated;
        opened = db.open();
        if (!opened)
            msg = databaseMessage(db.lastError());
    }
    if (!opened)
        throw giveUp(postgres ? postgresOpenFailure(target.database, msg)
                              : QStringLiteral("Impossibile aprire il database \"%1\": %2").arg(target.database, msg));
    if (postgres) {
        const PGconn* conn = postgresConnectionOf(db.driver());
        // Qt's driver counts a session lost right after it began as open.
        if (!conn || PQstatus(conn) != CONNECTION_OK)
            throw giveUp(postgresOpenFailure(target.database,
                                             conn ? QString::fromUtf8(PQerrorMessage(conn)) : QString()));
        if (const QString refusal = postgresVersionRefusal(PQserverVersion(conn)); !refusal.isEmpty())
            throw giveUp(refusal);
        // A wait for another desk's locks (its rows, or a lock taken with
        // LockForTransaction) ends after the busy timeout SQLite waits too.
        // The server watches this desk as the desk watches it: a desk whose
        // network went silent in the middle of an action has its transaction
        // rolled back and its locks freed after about ServerSilenceTimeoutMs,
        // not hours later.
        const QString settings = QStringLiteral("SET lock_timeout = %1; SET tcp_keepalives_idle = %2; "
                                                "SET tcp_keepalives_interval = %2; SET tcp_keepalives_count = %3; "
                                                "SET tcp_user_timeout = %4")
                                     .arg(BusyTimeoutMs)
                                     .arg(kKeepaliveSeconds)
                                     .arg(kKeepaliveProbes)
                                     .arg(ServerSilenceTimeoutMs);
        bool set = false;
        {
            QSqlQuery setting(db);
            set = setting.exec(settings);
            if (!set)
                msg = databaseMessage(setting.lastError());
        }
        if (!set)
            throw giveUp(postgresOpenFailure(target.database, msg));
    }
    PoolEntry entry;
    entry.sessionEndsAtOpen = sessionEndsSeen();
    if (target.engine == ConnectionTarget::Engine::Sqlite) {
        entry.file = target.database;
        entry.identity = identity;
        entry.lockWait = std::make_unique<SqliteLockWait>();
        entry.sqlite = sqliteHandleOf(db);
        entry.lockWait->Install(entry.sqlite);
    }
    pool()[name] = std::move(entry);
}

} // namespace

QString postgresVersionRefusal(int serverVersion)
{
    if (serverVersion >= OldestPostgres)
        return {};
    // server_version_num: 120022 is 12.22, 90624 is 9.6.24.
    const QString major = serverVersion >= 100000
                              ? QString::number(serverVersion / 10000)
                              : QStringLiteral("%1.%2").arg(serverVersion / 10000).arg(serverVersion / 100 % 100);
    return QStringLiteral("Il server PostgreSQL è della versione %1: VukQuira richiede PostgreSQL %2 o successivo.")
        .arg(major)
        .arg(OldestPostgres / 10000);
}

QString postgresOpenFailure(const QString& database, const QString& words)
{
    // libpq says why a connection failed in its own words, with no SQLSTATE;
    // under the C locale they are English. The commonest reasons are told in
    // Italian, and libpq's words follow as a detail for whoever looks after
    // the server (in an Italian locale libpq writes them in Italian itself).
    const auto says = [&words](std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            if (words.contains(QLatin1String(t), Qt::CaseInsensitive))
                return true;
        return false;
    };
    QString reason;
    if (says({"authentication failed", "no password supplied", "no pg_hba.conf entry", "role \""}))
        reason = QStringLiteral("Il server del database ha rifiutato il collegamento a \"%1\": utente o password "
                                "non accettati.");
    else if (says({"database \""}) && says({"does not exist"}))
        reason = QStringLiteral("Il database \"%1\" non esiste sul server.");
    else if (says({"No such file or directory", "Connection refused", "timeout expired", "timed out",
                   "could not connect", "could not translate host name", "unreachable", "No route to host",
                   "the database system is"}))
        reason = QStringLiteral("Impossibile collegarsi al server del database per aprire \"%1\": il server non è in "
                                "funzione, o non accetta collegamenti all'indirizzo indicato.");
    else if (says({"server closed the connection", "terminating connection", "could not receive data",
                   "could not send data", "Connection reset", "no connection to the server", "EOF detected"}))
        reason = QStringLiteral("Impossibile aprire il database \"%1\": il server del database non risponde, o il "
                                "collegamento con esso si è interrotto.");
    else
        reason = QStringLiteral("Impossibile aprire il database \"%1\".");
    reason = reason.arg(database);
    const QString detail = words.simplified();
    return detail.isEmpty() ? reason : QStringLiteral("%1\n(%2)").arg(reason, detail);
}

QString noAnswerMessage(const QString& words)
{
    const QString reason =
        QStringLiteral("Il server del database non risponde, o il collegamento con esso si è interrotto.");
    const QString detail = words.trimmed();
    return detail.isEmpty() ? reason : QStringLiteral("%1\n%2").arg(reason, detail);
}

QString databaseMessage(const QSqlError& error)
{
    // Qt's PostgreSQL driver puts the failure's SQLSTATE in brackets after
    // libpq's words, an empty pair when there is none (a session lost).
    static const QRegularExpression noState(QStringLiteral("\\s*\\(\\)\\s*$"));
    QString text = error.databaseText().trimmed();
    if (error.nativeErrorCode().isEmpty())
        text.remove(noState);
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text;
}

QString connectionLoss(const QSqlDriver* driver)
{
    if (!driver)
        return {};
    if (driver->dbmsType() == QSqlDriver::PostgreSQL) {
        const PGconn* conn = postgresConnectionOf(driver);
        if (driver->isOpen() && conn && PQstatus(conn) == CONNECTION_OK)
            return {};
        return noAnswerMessage(conn ? QString::fromUtf8(PQerrorMessage(conn)) : QString());
    }
    return driver->isOpen() ? QString() : QStringLiteral("Il collegamento con il database è chiuso.");
}

QString failureReason(const QSqlError& error, const QSqlDriver* driver)
{
    const QString words = databaseMessage(error);
    if (lockHeldTooLong(error)) {
        // The same words on both engines, whatever each calls the wait.
        const QString reason = QStringLiteral("Un'altra postazione sta modificando gli stessi dati e non ha finito "
                                              "entro %1 secondi; riprovare più tardi.")
                                   .arg(BusyTimeoutMs / 1000);
        return words.isEmpty() ? reason : QStringLiteral("%1\n(%2)").arg(reason, words);
    }
    if (deadlockBroken(error)) {
        // Its details (process numbers, lock keys, a hint to its log) say
        // nothing to the user: its first line is kept.
        return QStringLiteral("Questa operazione e quella di un'altra postazione si attendevano a vicenda; il "
                              "database ha annullato questa. Riprovare.\n(%1)")
            .arg(words.section(u'\n', 0, 0).trimmed());
    }
    // A lost session is said as such before libpq's or the server's words,
    // which alone read as a technical detail.
    if (sessionLost(error, driver))
        return noAnswerMessage(words);
    if (!words.isEmpty())
        return words;
    // Qt's drivers refuse a statement on a connection they closed without a
    // word: what the connection says of itself is the reason.
    if (const QString loss = connectionLoss(driver); !loss.isEmpty())
        return loss;
    return QStringLiteral("Il database non ha indicato il motivo dell'errore.");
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

QString statementMessage(const QString& reason, const QString& sql)
{
    // A batch statement runs to thousands of characters: its start tells
    // which statement it was, the rest would only bury the reason.
    constexpr qsizetype kShownCharacters = 120;
    QString shown = sql.simplified();
    if (shown.size() > kShownCharacters)
        shown = shown.left(kShownCharacters).trimmed() + QStringLiteral(" …");
    return shown.isEmpty() ? reason : QStringLiteral("%1\n(%2)").arg(reason, shown);
}

Error statementError(const QSqlError& error, const QString& sql, const QSqlDriver* driver)
{
    noteIfSessionEnded(error);
    // A wait for another desk is about the data, not about the statement
    // that met it.
    if (lockHeldTooLong(error) || deadlockBroken(error))
        return Error(failureReason(error, driver));
    // The drivers' native code: a SQLSTATE has always five characters,
    // SQLite's result codes at most four digits.
    const QString code = error.nativeErrorCode();
    const bool rowAtFault = code.size() == 5 ? PostgresRowAtFault(code) : SqliteRowAtFault(code.toInt());
    Error e(statementMessage(failureReason(error, driver), sql));
    e.SetRowAtFault(rowAtFault);
    return e;
}

Error statementError(const QSqlQuery& query, const QString& sql)
{
    return statementError(query.lastError(), sql, query.driver());
}

Error sqliteStatementError(sqlite3* db, const QString& sql)
{
    // Worded as Qt's driver words the same failure.
    return statementError(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                                    QString::number(sqlite3_extended_errcode(db))),
                          sql);
}

namespace {
quint64 statementsRun = 0;
}

quint64 StatementsRun()
{
    return statementsRun;
}

void countStatement()
{
    ++statementsRun;
}

void execBound(QSqlQuery& query, const QVariantList& params, const QString& sqlForMessage)
{
    for (qsizetype i = 0; i < params.size(); ++i)
        query.bindValue(int(i), params[i]);
    countStatement();
    if (!query.exec())
        throw statementError(query, sqlForMessage);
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

int Connection::ServerVersion() const
{
    const PGconn* conn = postgresConnectionOf(handle().driver());
    return conn ? PQserverVersion(conn) : 0;
}

QVariantList Connection::SessionFact(const QString& sql)
{
    requireOpen();
    auto& facts = pool()[poolName_].sessionFacts;
    if (const auto it = facts.find(sql); it != facts.end())
        return it->second;
    QSqlQuery& query = cachedQuery(sql);
    execBound(query, {}, sql);
    QVariantList row;
    if (query.next())
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
    query.finish();
    return facts.emplace(sql, row).first->second;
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
        throw statementError(*query, sql);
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
        countStatement();
        if (!query.exec(sql))
            throw statementError(query, sql);
        return query.numRowsAffected();
    }
    if (!query.prepare(sql))
        throw statementError(query, sql);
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
    countStatement();
    if (db.driverName() == QLatin1String("QSQLITE")) {
        // A deferred transaction reads the schema first and upgrades to a
        // write later; SQLite refuses that upgrade at once, without the busy
        // wait, while another program holds the write lock. Taking the write
        // lock at the start waits for it up to the busy timeout.
        if (entry.lockWait)
            entry.lockWait->BeginTransaction();
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            if (entry.lockWait)
                entry.lockWait->EndTransaction();
            throw Error(failureReason(begin.lastError(), db.driver()));
        }
    } else if (!db.transaction()) {
        noteIfSessionEnded(db.lastError());
        throw Error(failureReason(db.lastError(), db.driver()));
    }
    entry.inTransaction = true;
    ownsTransaction_ = true;
}

void Connection::LockForTransaction(const QString& name, LockMode mode)
{
    requireOpen();
    if (!InTransaction())
        throw Error(QStringLiteral("Il blocco \"%1\" vale solo dentro una transazione.").arg(name));
    if (!IsPostgres())
        return;
    // The server turns the name into the lock's 64-bit key, the same on
    // every desk.
    const QString sql = mode == LockMode::Shared
                            ? QStringLiteral("SELECT pg_advisory_xact_lock_shared(hashtextextended(?, 0))")
                            : QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))");
    QSqlQuery& lock = cachedQuery(sql);
    execBound(lock, {name}, sql);
    lock.finish();
}

void Connection::CommitTrans()
{
    requireOpen();
    PoolEntry& entry = pool()[poolName_];
    QSqlDatabase db = database();
    countStatement();
    if (!db.commit()) {
        QSqlError error = db.lastError();
        // Qt's SQLite driver keeps the result code of a failed COMMIT to
        // itself; the handle still has it.
        if (entry.sqlite && error.nativeErrorCode().isEmpty())
            error = QSqlError(error.driverText(), error.databaseText(), error.type(),
                              QString::number(sqlite3_extended_errcode(entry.sqlite)));
        noteIfSessionEnded(error);
        // A refusal the server answered (a serialization failure, a deferred
        // check) rolled the transaction back. A COMMIT whose answer never
        // came may have been carried out before the connection failed. On
        // SQLite a failed COMMIT leaves the rollback journal in place, so
        // the transaction is undone, now or by the next program to open the
        // file.
        const PGconn* conn = postgresConnectionOf(db.driver());
        const bool outcomeUnknown = conn && (answerLost(error, db.driver()) || PQstatus(conn) != CONNECTION_OK);
        if (outcomeUnknown) {
            endTransaction(entry);
            ownsTransaction_ = false;
            throw Error(QStringLiteral("La conferma è stata inviata al database ma la sua risposta non è arrivata: "
                                       "non si sa se l'operazione sia stata eseguita.\n%1")
                            .arg(failureReason(error, db.driver())))
                .SetOutcomeUnknown(true);
        }
        QString msg = failureReason(error, db.driver());
        if (!entry.file.isEmpty() && identityOf(entry.file) != entry.identity)
            msg = QStringLiteral("Il database \"%1\" è stato eliminato o sostituito durante l'operazione, che è "
                                 "stata annullata (%2).")
                      .arg(entry.file, msg);
        db.rollback();
        endTransaction(entry);
        ownsTransaction_ = false;
        throw Error(msg);
    }
    endTransaction(entry);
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
    countStatement();
    // A session the server ended took its transaction with it; the driver,
    // which knows it is closed, would only complain.
    const bool ok = !db.isOpen() || db.rollback();
    endTransaction(entry);
    ownsTransaction_ = false;
    if (!ok) {
        noteIfSessionEnded(db.lastError());
        throw Error(failureReason(db.lastError(), db.driver()));
    }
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
