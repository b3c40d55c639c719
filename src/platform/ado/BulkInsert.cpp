/*
 * Inserts rows into one table in batches, choosing a path by backend. On PostgreSQL each row
 * becomes a line of COPY text and a batch goes through libpq. On SQLite one single-row INSERT is
 * prepared once and stepped through the sqlite3 library. Otherwise a multi-row INSERT with '?'
 * marks runs through QSqlQuery. A row's values gather in pending_, EndRow closes the row with a
 * tag and sends once the batch is full, and Flush sends what is left; firstTag_ and lastTag_ bound
 * the batch so a failure can name its rows.
 */
#include "platform/ado/BulkInsert.h"

#include "platform/Counted.h"
#include "platform/ado/Error.h"
#include "platform/ado/PostgresReader.h"
#include "platform/ado/SqliteLockWait.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVersionNumber>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace ado {
namespace {

// How many '?' marks one statement may carry.
int maxBoundValues(Connection& connection)
{
    if (connection.IsPostgres())
        return 32767;
    // SQLite raised its limit from 999 to 32766 in 3.32.
    QSqlQuery query(connection.database());
    // If the version query fails or its answer cannot be read, the smaller limit of 999 is kept.
    if (query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next()) {
        const QVersionNumber v = QVersionNumber::fromString(query.value(0).toString());
        if (v >= QVersionNumber(3, 32))
            return 32766;
    }
    return 999;
}

} // namespace

BulkInsert::BulkInsert(ConnectionPtr connection, const QString& table, const QStringList& columns,
                       int rowsPerStatement)
    : connection_(std::move(connection))
    , table_(table)
    , columns_(columns)
{
    // Every path needs an open connection and at least one column, so both are checked before any
    // handle is taken.
    if (!connection_ || !connection_->IsOpen())
        throw Error(QStringLiteral("Connessione al database non aperta."));
    if (columns_.isEmpty())
        throw Error(QStringLiteral("Nessuna colonna per l'inserimento in %1.").arg(table_));
    // The driver's handle is driven through the SQLite library we link, when
    // the driver runs on that same library.
    const QSqlDatabase db = connection_->database();
    // The Postgres connection is looked for only when there is no SQLite handle, so at most one of
    // sqlite_ and postgres_ is set.
    sqlite_ = sqliteHandleOf(db);
    if (!sqlite_)
        postgres_ = postgresConnectionOf(db.driver());
    if (postgres_) {
        // A COPY batch holds at least 4096 rows whatever the caller asked; copyData_ starts with 1
        // MiB and grows as needed.
        rowsPerStatement_ = std::max(rowsPerStatement, 4096);
        copyData_.reserve(1 << 20);
        copyTags_.reserve(size_t(rowsPerStatement_));
        pending_.reserve(columns_.size());
        return;
    }
    if (sqlite_) {
        // Each SQLite row is bound and stepped alone, so every EndRow sends at once.
        rowsPerStatement_ = 1;
        const QByteArray sql = statementFor(1).toUtf8();
        if (sqlite3_prepare_v2(sqlite_, sql.constData(), int(sql.size()), &sqliteInsert_, nullptr) != SQLITE_OK)
            throw sqliteStatementError(sqlite_, QString::fromUtf8(sql));
    } else {
        // Example: with the 999 limit and 10 columns, byLimit is 99, so a request of 500 becomes
        // 99 and a request of 0 becomes 1; with 1200 columns, 999/1200 is 0 and the max still
        // gives 1.
        const int byLimit = std::max(1, maxBoundValues(*connection_) / int(columns_.size()));
        rowsPerStatement_ = std::clamp(rowsPerStatement, 1, byLimit);
        batchSql_ = statementFor(rowsPerStatement_);
    }
    pending_.reserve(qsizetype(rowsPerStatement_) * columns_.size());
}

BulkInsert::~BulkInsert()
{
    if (sqliteInsert_)
        sqlite3_finalize(sqliteInsert_);
}

// Binds pending_ to the statement's 1-based parameters, steps it, then resets it and clears its
// bindings on success and failure alike, so the prepared statement is ready for the next row.
void BulkInsert::stepSqlite()
{
    sqlite3_stmt* st = sqliteInsert_;
    int rc = SQLITE_OK;
    for (qsizetype i = 0; i < pending_.size() && rc == SQLITE_OK; ++i) {
        const QVariant& v = pending_[i];
        const int index = int(i) + 1;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st, index);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QString: {
            // The value outlives the step: pending_ holds it until cleared.
            const QString* s = static_cast<const QString*>(v.constData());
            // A null QString inside a non-null QVariant is still bound as SQL NULL.
            if (s->isNull())
                rc = sqlite3_bind_null(st, index);
            else
                rc = sqlite3_bind_text16(st, index, s->utf16(), int(s->size() * 2), SQLITE_STATIC);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, index, v.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            // A Bool is stored as the integer 0 or 1.
            rc = sqlite3_bind_int64(st, index, v.toLongLong());
            break;
        default: {
            const QString text = v.toString();
            // The converted text is a temporary, so SQLITE_TRANSIENT makes SQLite take its own
            // copy.
            rc = sqlite3_bind_text16(st, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    // Binding stops at the first failing value and the step is then skipped.
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    // The error is built before the reset, so it reports the failed bind or step.
    std::optional<Error> failure;
    if (rc != SQLITE_DONE)
        failure = sqliteStatementError(sqlite_, QStringLiteral("INSERT INTO %1").arg(table_));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (failure)
        throw *failure;
}

// Example: columns a,b and rows 2 give "INSERT INTO t (a,b) VALUES (?,?),(?,?)"; table and column
// names go in as given.
QString BulkInsert::statementFor(int rows) const
{
    QString row = QStringLiteral("(?");
    for (qsizetype i = 1; i < columns_.size(); ++i)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table_, columns_.join(u','));
    sql.reserve(sql.size() + rows * (row.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            sql += QLatin1Char(',');
        sql += row;
    }
    return sql;
}

Error BulkInsert::wrongRowSize(qsizetype values) const
{
    // Example: "Riga per articoli con 3 valori invece di 5."
    return Error(QStringLiteral("Riga per %1 con %2 invece di %3.")
                     .arg(table_, Counted(values, "valore", "valori"))
                     .arg(columns_.size()));
}

void BulkInsert::EndRow(qint64 tag)
{
    // pending_ is cleared after every COPY row, so it must hold exactly one row's values here.
    if (postgres_) {
        if (pending_.size() != columns_.size())
            throw wrongRowSize(pending_.size());
        if (pendingRows_ == 0)
            firstTag_ = tag;
        lastTag_ = tag;
        appendCopyRow();
        copyTags_.push_back(tag);
        pending_.clear();
        if (++pendingRows_ == rowsPerStatement_)
            sendCopy();
        return;
    }
    // On the other paths pending_ keeps every row of the batch: with 4 columns and 2 rows pending,
    // 12 values are expected, and 11 are reported as 3.
    const qsizetype expected = qsizetype(pendingRows_ + 1) * columns_.size();
    if (pending_.size() != expected)
        throw wrongRowSize(pending_.size() - qsizetype(pendingRows_) * columns_.size());
    if (pendingRows_ == 0)
        firstTag_ = tag;
    lastTag_ = tag;
    ++pendingRows_;
    if (pendingRows_ == rowsPerStatement_)
        send(pendingRows_);
}

// A partial batch is sent with its own row count; nothing is sent when no row waits.
void BulkInsert::Flush()
{
    if (pendingRows_ == 0)
        return;
    if (postgres_)
        sendCopy();
    else
        send(pendingRows_);
}

namespace {

// Appends a text in COPY's text format: backslash, tab and line ends
// escaped (a Null is written \N by the caller).
void appendCopyText(QByteArray& out, QByteArrayView utf8)
{
    // The plain stretches between the characters to escape go in whole.
    qsizetype plain = 0;
    // Example: a\tb becomes a\\tb; the stretch before each escaped byte is copied in one append.
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const char* escaped = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
        if (!escaped)
            continue;
        out.append(utf8.data() + plain, i - plain);
        out.append(escaped);
        plain = i + 1;
    }
    out.append(utf8.data() + plain, utf8.size() - plain);
}

QString postgresError(PGresult* result, pg_conn* connection)
{
    const QSqlError error = postgresFailure(connection, result);
    // A session that ended on the way is said as such, whatever its last
    // words were.
    return PQstatus(connection) == CONNECTION_OK ? failureReason(error) : noAnswerMessage(databaseMessage(error));
}

} // namespace

// Columns are separated by tabs and the row ends with a newline; a null QVariant or a null QString
// becomes \N.
void BulkInsert::appendCopyRow()
{
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        if (i > 0)
            copyData_ += '\t';
        const QVariant& v = pending_[i];
        if (v.isNull() || (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull())) {
            copyData_ += "\\N";
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            // FloatingPointShortest writes the fewest digits that read back as the same double.
            copyData_ += QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            copyData_ += QByteArray::number(v.toLongLong());
            break;
        case QMetaType::Bool:
            // Booleans are written as the words true and false.
            copyData_ += v.toBool() ? "true" : "false";
            break;
        default:
            appendCopyText(copyData_, v.toString().toUtf8());
        }
    }
    copyData_ += '\n';
}

void BulkInsert::sendCopy()
{
    // One COPY statement carries the whole batch; if the server does not enter COPY_IN, the
    // message comes from the start result and nothing is sent.
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table_, columns_.join(u',')).toUtf8();
    PGresult* start = PQexec(postgres_, sql.constData());
    const bool copying = PQresultStatus(start) == PGRES_COPY_IN;
    QString message = copying ? QString() : postgresError(start, postgres_);
    bool rowAtFault = false;
    PQclear(start);
    if (copying) {
        bool sent = PQputCopyData(postgres_, copyData_.constData(), int(copyData_.size())) == 1;
        // When sending failed, PQputCopyEnd passes an error text so the server aborts the COPY
        // instead of committing it.
        sent = PQputCopyEnd(postgres_, sent ? nullptr : "invio dei dati non riuscito") == 1 && sent;
        // Results are read until PQgetResult returns null, as libpq needs before the connection
        // takes another command; only the first failure's message is kept.
        while (PGresult* r = PQgetResult(postgres_)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && message.isEmpty()) {
                message = postgresError(r, postgres_);
                rowAtFault = PostgresRowAtFault(QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
                // "COPY table, line N": name the row the database refused.
                static const QRegularExpression line(QStringLiteral("COPY \\w+, line (\\d+)"));
                const auto m = line.match(QString::fromUtf8(PQresultErrorField(r, PG_DIAG_CONTEXT)));
                const size_t n = m.hasMatch() ? m.captured(1).toULongLong() : 0;
                if (n >= 1 && n <= copyTags_.size())
                    firstTag_ = lastTag_ = copyTags_[n - 1];
            }
            PQclear(r);
        }
        // A failed send with no server error takes its message from the connection alone.
        if (!sent && message.isEmpty())
            message = postgresError(nullptr, postgres_);
    }
    if (!message.isEmpty()) {
        Error e(QStringLiteral("%1\n(COPY %2)").arg(message, table_));
        throw e.SetRowAtFault(rowAtFault);
    }
    // The written count and the buffers change only after the batch went through.
    written_ += pendingRows_;
    pendingRows_ = 0;
    copyData_.clear();
    copyTags_.clear();
}

void BulkInsert::send(int rows)
{
    if (sqlite_) {
        stepSqlite();
        written_ += rows;
        pending_.clear();
        pendingRows_ = 0;
        return;
    }
    // A full batch reuses the statement text built in the constructor; a shorter one from Flush
    // gets a text for its own row count.
    const QString sql = rows == rowsPerStatement_ ? batchSql_ : statementFor(rows);
    QSqlQuery& query = connection_->cachedQuery(sql);
    // Statement texts are long: name the table, not the text, in messages.
    execBound(query, pending_, QStringLiteral("INSERT INTO %1").arg(table_));
    query.finish();
    written_ += rows;
    pending_.clear();
    pendingRows_ = 0;
}

} // namespace ado
