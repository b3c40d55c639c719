/*
 * Runs a statement with bound values on PostgreSQL through libpq beneath Qt's driver, with the
 * rows coming one result at a time, and reads each value back as Qt's driver would. The
 * constructor drains what the session still holds, renders every value as text (bytes as binary),
 * numbers the '?' marks and sends the statement, then reads the first result. next and takeResult
 * pull the following rows through takePostgresRow. The session is shared with Qt's driver, so the
 * paths that end the rows or meet a server error drain it back to idle; finish and the destructor
 * do the same for a reader left half read.
 */
#include "platform/ado/PostgresReader.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QTime>

#include <libpq-fe.h>

#include <charconv>
#include <vector>

namespace ado {
namespace {

// PostgreSQL's type numbers, as Qt's driver groups them.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kRegproc = 24, kInt4 = 23, kOid = 26, kXid = 28, kCid = 29,
    kFloat4 = 700, kFloat8 = 701, kAbstime = 702, kReltime = 703, kDate = 1082, kTime = 1083,
    kTimestamp = 1114, kTimestamptz = 1184, kTimetz = 1266, kNumeric = 1700, kVoid = 2278
};

// Any type not listed here, such as text or varchar, reads as a QString; time with a zone maps to
// QTime and timestamp with a zone to QDateTime, as the driver groups them.
QMetaType qtTypeOf(Oid type)
{
    switch (type) {
    case kBool: return QMetaType(QMetaType::Bool);
    case kInt8: return QMetaType(QMetaType::LongLong);
    case kInt2: case kInt4: case kVoid: case kRegproc: case kXid: case kCid: return QMetaType(QMetaType::Int);
    case kNumeric: case kFloat4: case kFloat8: return QMetaType(QMetaType::Double);
    case kAbstime: case kReltime: case kDate: return QMetaType(QMetaType::QDate);
    case kTime: case kTimetz: return QMetaType(QMetaType::QTime);
    case kTimestamp: case kTimestamptz: return QMetaType(QMetaType::QDateTime);
    case kBytea: return QMetaType(QMetaType::QByteArray);
    default: return QMetaType(QMetaType::QString);
    }
}

// Qt's rule for a bound value that goes as NULL: a null variant, or a null
// text, date or byte array inside one.
bool boundAsNull(const QVariant& value)
{
    // A null variant goes first; a valid variant holding a null text, date, time or byte array
    // also counts as NULL.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString().isNull();
    case QMetaType::QByteArray: return value.toByteArray().isNull();
    case QMetaType::QDate: return value.toDate().isNull();
    case QMetaType::QTime: return value.toTime().isNull();
    case QMetaType::QDateTime: return value.toDateTime().isNull();
    default: return false;
    }
}

// Each value goes in PostgreSQL's text input form: a bool as "true" or "false", a double by its
// shortest round-trip digits (0.1 gives "0.1"), dates and times in ISO form, any other type
// through toString as UTF-8, so an int 42 gives "42".
QByteArray parameterText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? "true" : "false";
    case QMetaType::Double:
    case QMetaType::Float: return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime: return value.toTime().toString(Qt::ISODateWithMs).toLatin1();
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
    case QMetaType::QByteArray: return value.toByteArray();
    default: return value.toString().toUtf8();
    }
}

// Reads and drops the results the server still sends, leaving the session
// idle.
void drain(PGconn* connection)
{
    // PQgetResult gives null once the statement's last result has been read; each result before
    // that must be cleared with PQclear.
    while (PGresult* left = PQgetResult(connection))
        PQclear(left);
}

} // namespace

// The failure as Qt's driver words it, so the message and the check for a
// lost session stay those of every other statement.
QSqlError postgresFailure(pg_conn* connection, const pg_result* result)
{
    // The result's own message wins; when there is no result, or it has only blanks, the session's
    // message is used.
    QString words = QString::fromUtf8(result ? PQresultErrorMessage(result) : "");
    if (words.trimmed().isEmpty())
        words = QString::fromUtf8(PQerrorMessage(connection));
    QString code;
    if (result) {
        // The SQLSTATE goes both into the words and into the error's code, so callers can test the
        // state itself.
        code = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        // A session lost on the way has no state to name.
        if (!code.isEmpty())
            words += QStringLiteral("(%1)").arg(code);
    }
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"), words, QSqlError::StatementError, code);
}

Error postgresStatementError(pg_conn* connection, const pg_result* result, const QString& sql)
{
    return statementError(postgresFailure(connection, result), sql);
}

void PostgresResultClear::operator()(pg_result* result) const
{
    PQclear(result);
}

PostgresReader::PostgresReader(pg_conn* connection, const QString& sql, const QVariantList& values)
    : connection_(connection)
    , sql_(sql)
{
    // What an abandoned statement left unread goes first, as Qt's driver
    // does before it sends one.
    drain(connection_);
    // Four parallel arrays as PQsendQueryParams takes them; texts owns the bytes, so the pointers
    // stay valid until the send. A NULL value keeps a null pointer, which libpq sends as NULL.
    std::vector<QByteArray> texts(size_t(values.size()));
    std::vector<const char*> pointers(size_t(values.size()), nullptr);
    std::vector<int> lengths(size_t(values.size()), 0);
    std::vector<int> formats(size_t(values.size()), 0);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (boundAsNull(values[i]))
            continue;
        texts[size_t(i)] = parameterText(values[i]);
        pointers[size_t(i)] = texts[size_t(i)].constData();
        lengths[size_t(i)] = int(texts[size_t(i)].size());
        // Bytes go as they are, not as text.
        formats[size_t(i)] = values[i].typeId() == QMetaType::QByteArray ? 1 : 0;
    }
    countStatement();
    const QByteArray statement = numberedPlaceholders(sql).toUtf8();
    // No parameter types are given, so the server infers each one; the final 0 asks for text
    // results, which postgresValue parses.
    if (!PQsendQueryParams(connection_, statement.constData(), int(values.size()), nullptr, pointers.data(),
                           lengths.data(), formats.data(), 0))
        throw postgresStatementError(connection_, nullptr, sql_);
    // Single-row mode must be chosen after the send and before the first PQgetResult, or the whole
    // result arrives at once.
    PQsetSingleRowMode(connection_);
    current_.reset(PQgetResult(connection_));
    if (!current_)
        throw postgresStatementError(connection_, nullptr, sql_);
    // With one row or more the first row comes as a single-tuple result; an empty result comes as
    // TUPLES_OK and a statement without rows as COMMAND_OK, and both end the reader at once.
    switch (PQresultStatus(current_.get())) {
    case PGRES_SINGLE_TUPLE:
        break;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        ended_ = true;
        break;
    default: {
        // The error is built before the result is cleared, because its words are read from that
        // result.
        const Error error = postgresStatementError(connection_, current_.get(), sql_);
        current_.reset();
        finish();
        throw error;
    }
    }
    // Even an empty TUPLES_OK result carries the column names, so names_ is filled in every case.
    for (int i = 0; i < PQnfields(current_.get()); ++i)
        names_ << QString::fromUtf8(PQfname(current_.get(), i));
    if (ended_) {
        current_.reset();
        finish();
    }
}

PostgresReader::~PostgresReader()
{
    finish();
}

pg_result* PostgresReader::takeResult()
{
    // After the end the session has been drained; asking PQgetResult again would give null, which
    // takePostgresRow reports as rows lost to another statement.
    if (ended_)
        return nullptr;
    try {
        pg_result* row = takePostgresRow(connection_, sql_);
        ended_ = !row;
        return row;
    } catch (...) {
        // After a failure the session has already been drained, so later calls return null instead
        // of reading again.
        ended_ = true;
        throw;
    }
}

bool PostgresReader::next()
{
    // The first call only makes current the row read in the constructor; each later call frees the
    // held row before asking for the next, so at most one row is held.
    if (!started_ && current_) {
        started_ = true;
        return true;
    }
    started_ = true;
    current_.reset();
    current_.reset(takeResult());
    return bool(current_);
}

QVariant PostgresReader::value(int column) const
{
    // Each single-row result holds exactly one tuple, hence row 0; with no current row the value
    // is an invalid QVariant.
    return current_ ? postgresValue(current_.get(), 0, column) : QVariant();
}

void PostgresReader::finish()
{
    // finish can be called any number of times: after the first, drain finds nothing left.
    current_.reset();
    ended_ = true;
    drain(connection_);
}

pg_conn* postgresConnectionOf(const QSqlDriver* driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    // Both spellings of the libpq connection type name are accepted; any other handle, or none,
    // gives null.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

pg_result* takePostgresRow(pg_conn* connection, const QString& sql)
{
    PGresult* result = PQgetResult(connection);
    // Single-row mode ends the rows with an empty result; the end of the
    // results before it means another statement took them.
    if (!result)
        throw Error(statementMessage(QStringLiteral("Le righe del risultato sono andate perse: un'altra istruzione "
                                                    "ha usato la connessione."),
                                     sql));
    // TUPLES_OK is the empty result that closes single-row mode; the drain then reads the final
    // null, leaving the session idle.
    switch (PQresultStatus(result)) {
    case PGRES_SINGLE_TUPLE:
        return result;
    case PGRES_TUPLES_OK:
        PQclear(result);
        drain(connection);
        return nullptr;
    default: {
        const Error error = postgresStatementError(connection, result, sql);
        PQclear(result);
        drain(connection);
        throw error;
    }
    }
}

// Turns "SELECT ? WHERE a = '?' AND b = ?" into "SELECT $1 WHERE a = '?' AND b = $2".
QString numberedPlaceholders(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int number = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A quote doubled inside stays inside.
            qsizetype end = i + 1;
            // A doubled quote is stepped over two characters at a time, so 'it''s' stays one
            // literal; an unclosed quote copies the rest of the text, and i = end ends the loop.
            while (end < sql.size() && (sql[end] != c || (end + 1 < sql.size() && sql[end + 1] == c)))
                end += sql[end] == c ? 2 : 1;
            out += QStringView(sql).mid(i, end + 1 - i);
            i = end;
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            // The line comment is copied up to the newline; setting i to stop - 1 makes the loop's
            // ++i land on the newline, which is then copied as an ordinary character.
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment copies the rest of the text unchanged.
            const qsizetype stop = end < 0 ? sql.size() : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'?') {
            out += u'$' + QString::number(++number);
        } else {
            out += c;
        }
    }
    return out;
}

QVariant postgresValue(const pg_result* result, int row, int column)
{
    const Oid type = PQftype(result, column);
    const QMetaType qtType = qtTypeOf(type);
    // A database Null keeps the column's type, so callers still see, say, a null QDate.
    if (PQgetisnull(result, row, column))
        return QVariant(qtType, nullptr);
    const char* text = PQgetvalue(result, row, column);
    const int size = PQgetlength(result, row, column);
    switch (qtType.id()) {
    case QMetaType::Bool:
        return text[0] == 't';
    case QMetaType::LongLong:
        // Qt's driver reads a bigint that is not negative as unsigned.
        if (text[0] == '-')
            return QByteArray::fromRawData(text, size).toLongLong();
        return QByteArray::fromRawData(text, size).toULongLong();
    case QMetaType::Int:
        // libpq ends every value with a zero byte, so atoi can read the text in place.
        return std::atoi(text);
    case QMetaType::Double: {
        double value = 0;
        // A text that from_chars cannot parse gives an invalid QVariant instead of 0.
        if (std::from_chars(text, text + size, value).ec != std::errc())
            return {};
        return value;
    }
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(text, size), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(text, size), Qt::ISODate);
    case QMetaType::QDateTime:
        return QDateTime::fromString(QString::fromLatin1(text, size), Qt::ISODate);
    case QMetaType::QByteArray: {
        size_t length = 0;
        // The text form of bytea is unescaped into memory libpq allocates, copied into the
        // QByteArray, then freed with PQfreemem.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return value;
    }
    default:
        return QString::fromUtf8(text, size);
    }
}

} // namespace ado
