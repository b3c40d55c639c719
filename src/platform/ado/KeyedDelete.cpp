#include "platform/ado/KeyedDelete.h"

#include "platform/ado/BulkInsert.h"
#include "platform/ado/Error.h"
#include "platform/ado/PostgresReader.h"
#include "platform/ado/SqliteLockWait.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <map>
#include <memory>

namespace ado {

// ---- the keys

KeyList::KeyList(std::vector<Kind> columns)
    : kinds_(std::move(columns))
    , texts_(kinds_.size())
{
}

void KeyList::reserve(std::size_t keys)
{
    cells_.reserve(qsizetype(keys * kinds_.size()));
    nulls_.reserve(keys * kinds_.size());
}

void KeyList::AddNumber(std::int32_t value)
{
    cells_.append(std::uint32_t(value));
    nulls_.push_back(false);
}

void KeyList::AddText(QStringView text)
{
    QByteArray& bytes = texts_[std::size_t(cells_.size() % qsizetype(kinds_.size()))];
    // Most texts are plain ASCII: their bytes go in directly.
    const qsizetype at = bytes.size();
    bytes.resize(at + text.size());
    char* out = bytes.data() + at;
    qsizetype i = 0;
    for (; i < text.size() && text[i].unicode() < 0x80; ++i)
        out[i] = char(text[i].unicode());
    if (i < text.size()) {
        bytes.truncate(at);
        bytes += text.toUtf8();
    }
    cells_.append(std::uint32_t(bytes.size()));
    nulls_.push_back(false);
}

void KeyList::AddNull()
{
    const std::size_t column = std::size_t(cells_.size() % qsizetype(kinds_.size()));
    cells_.append(kinds_[column] == Kind::Text ? std::uint32_t(texts_[column].size()) : 0u);
    nulls_.push_back(true);
}

void KeyList::Add(const QVariant& value)
{
    const std::size_t column = std::size_t(cells_.size() % qsizetype(kinds_.size()));
    if (value.isNull())
        AddNull();
    else if (kinds_[column] == Kind::Number)
        AddNumber(value.toInt());
    else
        AddText(value.toString());
}

void KeyList::EndKey()
{
    if (std::size_t(cells_.size()) != (count_ + 1) * kinds_.size())
        throw Error(QStringLiteral("Chiave con %1 valori invece di %2.")
                        .arg(std::size_t(cells_.size()) - count_ * kinds_.size())
                        .arg(kinds_.size()));
    ++count_;
}

std::int32_t KeyList::Number(std::size_t key, int column) const
{
    return std::int32_t(cells_[qsizetype(cell(key, column))]);
}

QByteArrayView KeyList::Text(std::size_t key, int column) const
{
    const std::uint32_t end = cells_[qsizetype(cell(key, column))];
    const std::uint32_t start = key == 0 ? 0u : cells_[qsizetype(cell(key - 1, column))];
    return QByteArrayView(texts_[std::size_t(column)].constData() + start, qsizetype(end - start));
}

QVariant KeyList::Value(std::size_t key, int column) const
{
    if (IsNull(key, column))
        return {};
    if (ColumnKind(column) == Kind::Number)
        return Number(key, column);
    return QString::fromUtf8(Text(key, column));
}

std::size_t KeyList::hashOf(std::size_t key) const
{
    std::size_t h = 0;
    for (int c = 0; c < Columns(); ++c) {
        std::size_t v;
        if (IsNull(key, c))
            v = 0x9e3779b97f4a7c15ull;
        else if (ColumnKind(c) == Kind::Number)
            v = std::size_t(Number(key, c)) * 0xff51afd7ed558ccdull;
        else
            v = qHash(Text(key, c));
        h = (h ^ v) * 0x100000001b3ull + std::size_t(c);
    }
    return h ^ (h >> 29);
}

bool KeyList::equal(std::size_t a, std::size_t b) const
{
    for (int c = 0; c < Columns(); ++c) {
        if (IsNull(a, c) != IsNull(b, c))
            return false;
        if (IsNull(a, c))
            continue;
        if (ColumnKind(c) == Kind::Number ? Number(a, c) != Number(b, c) : Text(a, c) != Text(b, c))
            return false;
    }
    return true;
}

std::vector<std::uint32_t> KeyList::Multiplicities() const
{
    std::vector<std::uint32_t> times(count_, 0);
    // Open addressing over key numbers: four bytes a slot, at most half full.
    constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, count_ * 2));
    std::vector<std::uint32_t> buckets(capacity, kEmpty);
    for (std::size_t k = 0; k < count_; ++k) {
        std::size_t at = hashOf(k) & (capacity - 1);
        while (buckets[at] != kEmpty && !equal(buckets[at], k))
            at = (at + 1) & (capacity - 1);
        if (buckets[at] == kEmpty) {
            buckets[at] = std::uint32_t(k);
            times[k] = 1;
        } else {
            ++times[buckets[at]];
        }
    }
    return times;
}

// ---- the deletion

namespace {

void tally(KeyedDeleteTally& t, qint64 rows, qint64 times)
{
    t.keys += times;
    t.deleted += rows;
    if (rows < times) {
        t.notFound += times - rows;
    } else if (rows > times) {
        t.overKeys += times;
        t.overRows += rows;
    }
}

// SQLite: one statement per key, prepared once for keys whose first value is
// a value and once for those where it is Null. The unary plus keeps the
// other columns out of the choice of index; IS compares Null with Null.
struct SqliteStatement {
    sqlite3_stmt* statement = nullptr;
    QString sql;
    ~SqliteStatement() { sqlite3_finalize(statement); }
};

KeyedDeleteTally deleteOnSqlite(sqlite3* db, const QString& table, const QStringList& columns, const KeyList& keys,
                                const std::vector<std::uint32_t>& times)
{
    SqliteStatement byValue, byNull;
    const auto prepare = [&](SqliteStatement& s, bool nullFirst) {
        QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, columns[0])
                      + (nullFirst ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?1"));
        for (qsizetype c = 1; c < columns.size(); ++c)
            sql += QStringLiteral(" AND +%1 IS ?%2").arg(columns[c]).arg(c + 1);
        s.sql = sql;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s.statement, nullptr) != SQLITE_OK)
            throw Error(statementMessage(QString::fromUtf8(sqlite3_errmsg(db)), sql));
    };
    KeyedDeleteTally result;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (times[k] == 0)
            continue;
        const bool nullFirst = keys.IsNull(k, 0);
        SqliteStatement& s = nullFirst ? byNull : byValue;
        if (!s.statement)
            prepare(s, nullFirst);
        int rc = SQLITE_OK;
        for (int c = nullFirst ? 1 : 0; c < keys.Columns() && rc == SQLITE_OK; ++c) {
            if (keys.IsNull(k, c)) {
                rc = sqlite3_bind_null(s.statement, c + 1);
            } else if (keys.ColumnKind(c) == KeyList::Kind::Number) {
                rc = sqlite3_bind_int64(s.statement, c + 1, keys.Number(k, c));
            } else {
                const QByteArrayView text = keys.Text(k, c);
                // An empty text binds as text: a null pointer would bind Null.
                rc = sqlite3_bind_text(s.statement, c + 1, text.isEmpty() ? "" : text.data(), int(text.size()),
                                       SQLITE_STATIC);
            }
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(s.statement);
        const QString message = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_reset(s.statement);
        if (rc != SQLITE_DONE)
            throw Error(statementMessage(message, s.sql));
        tally(result, sqlite3_changes(db), times[k]);
    }
    return result;
}

// PostgreSQL: every distinct key goes to a temporary table, with the times it
// was given; one statement deletes the rows the keys name and answers the
// tally, so the server plans once (a join the size of the deletion) and sends
// one row back.
class PostgresSession
{
public:
    explicit PostgresSession(pg_conn* connection)
        : connection_(connection)
    {
    }
    // Runs a statement to its end; the rows of its result, if any, stay for row().
    void run(const QString& sql)
    {
        countStatement();
        result_.reset(PQexec(connection_, sql.toUtf8().constData()));
        const ExecStatusType status = PQresultStatus(result_.get());
        if (status == PGRES_COPY_IN)
            return;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw postgresStatementError(connection_, result_.get(), sql);
    }
    qint64 value(int column) const { return QByteArray(PQgetvalue(result_.get(), 0, column)).toLongLong(); }
    void send(QByteArray& data, const QString& sql)
    {
        if (PQputCopyData(connection_, data.constData(), int(data.size())) != 1)
            throw postgresStatementError(connection_, nullptr, sql);
        data.clear();
    }
    void endCopy(const QString& sql)
    {
        const bool ended = PQputCopyEnd(connection_, nullptr) == 1;
        std::unique_ptr<PGresult, Clear> failed;
        while (PGresult* r = PQgetResult(connection_)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && !failed)
                failed.reset(r);
            else
                PQclear(r);
        }
        if (failed || !ended)
            throw postgresStatementError(connection_, failed.get(), sql);
    }

private:
    struct Clear {
        void operator()(PGresult* r) const { PQclear(r); }
    };
    pg_conn* connection_;
    std::unique_ptr<PGresult, Clear> result_;
};

KeyedDeleteTally deleteOnPostgres(pg_conn* pg, const QString& table, const QStringList& columns, const KeyList& keys,
                                  const std::vector<std::uint32_t>& times)
{
    PostgresSession session(pg);
    const QString keysTable = QStringLiteral("vq_deleted_keys");
    QStringList definition;
    for (int c = 0; c < keys.Columns(); ++c)
        definition << QStringLiteral("k%1 %2").arg(c).arg(keys.ColumnKind(c) == KeyList::Kind::Number
                                                              ? QStringLiteral("integer")
                                                              : QStringLiteral("text"));
    session.run(QStringLiteral("CREATE TEMPORARY TABLE %1 (%2, times integer NOT NULL, n integer NOT NULL) "
                               "ON COMMIT DROP")
                    .arg(keysTable, definition.join(QStringLiteral(", "))));
    const QString copy = QStringLiteral("COPY %1 FROM STDIN").arg(keysTable);
    session.run(copy);
    QByteArray data;
    constexpr qsizetype kChunk = 1 << 20;
    data.reserve(kChunk + 4096);
    bool nullFirst = false;
    try {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (times[k] == 0)
                continue;
            nullFirst = nullFirst || keys.IsNull(k, 0);
            for (int c = 0; c < keys.Columns(); ++c) {
                if (keys.IsNull(k, c))
                    data += "\\N";
                else if (keys.ColumnKind(c) == KeyList::Kind::Number)
                    data += QByteArray::number(keys.Number(k, c));
                else
                    AppendCopyText(data, keys.Text(k, c));
                data += '\t';
            }
            data += QByteArray::number(times[k]);
            data += '\t';
            data += QByteArray::number(qulonglong(k));
            data += '\n';
            if (data.size() >= kChunk)
                session.send(data, copy);
        }
        if (!data.isEmpty())
            session.send(data, copy);
    } catch (...) {
        // The session leaves the copy before the transaction is undone.
        PQputCopyEnd(pg, "eliminazione interrotta");
        while (PGresult* r = PQgetResult(pg))
            PQclear(r);
        throw;
    }
    session.endCopy(copy);

    KeyedDeleteTally result;
    for (const bool nullGroup : {false, true}) {
        if (nullGroup && !nullFirst)
            break;
        QString match = nullGroup ? QStringLiteral("t.%1 IS NULL AND k.k0 IS NULL").arg(columns[0])
                                  : QStringLiteral("t.%1 = k.k0").arg(columns[0]);
        for (qsizetype c = 1; c < columns.size(); ++c)
            match += QStringLiteral(" AND t.%1 IS NOT DISTINCT FROM k.k%2").arg(columns[c]).arg(c);
        const QString sql =
            QStringLiteral("WITH d AS (DELETE FROM %1 t USING %2 k WHERE %3 RETURNING k.n), "
                           "c AS (SELECT n, COUNT(*) AS deleted FROM d GROUP BY n), "
                           "m AS (SELECT k.times, COALESCE(c.deleted, 0) AS deleted FROM %2 k "
                           "LEFT JOIN c ON c.n = k.n WHERE k.k0 IS %4NULL) "
                           "SELECT COALESCE(SUM(times), 0), COALESCE(SUM(deleted), 0), "
                           "COALESCE(SUM(times - deleted) FILTER (WHERE deleted < times), 0), "
                           "COALESCE(SUM(times) FILTER (WHERE deleted > times), 0), "
                           "COALESCE(SUM(deleted) FILTER (WHERE deleted > times), 0) FROM m")
                .arg(table, keysTable, match, nullGroup ? QString() : QStringLiteral("NOT "));
        session.run(sql);
        result.keys += session.value(0);
        result.deleted += session.value(1);
        result.notFound += session.value(2);
        result.overKeys += session.value(3);
        result.overRows += session.value(4);
    }
    session.run(QStringLiteral("DROP TABLE %1").arg(keysTable));
    return result;
}

// Any other driver: one statement per key through Qt, its text made once for
// each pattern of Nulls.
KeyedDeleteTally deleteThroughQt(Connection& connection, const QString& table, const QStringList& columns,
                                 const KeyList& keys, const std::vector<std::uint32_t>& times)
{
    std::map<std::uint32_t, QString> statements;
    KeyedDeleteTally result;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (times[k] == 0)
            continue;
        std::uint32_t nulls = 0;
        QVariantList values;
        for (int c = 0; c < keys.Columns(); ++c) {
            if (keys.IsNull(k, c))
                nulls |= 1u << c;
            else
                values << (c == 0 ? keys.Value(k, c) : QVariant(keys.Value(k, c).toString()));
        }
        QString& sql = statements[nulls];
        if (sql.isEmpty()) {
            QStringList tests;
            for (int c = 0; c < keys.Columns(); ++c) {
                const QString column = c == 0 ? columns[c] : u'(' + columns[c] + QStringLiteral(" || '')");
                tests << column + ((nulls >> c) & 1 ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
            }
            sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, tests.join(QStringLiteral(" AND ")));
        }
        QSqlQuery& query = connection.cachedQuery(sql);
        execBound(query, values, sql);
        tally(result, std::max(0, query.numRowsAffected()), times[k]);
    }
    return result;
}

} // namespace

KeyedDeleteTally DeleteByKeys(Connection& connection, const QString& table, const QStringList& columns,
                              const KeyList& keys)
{
    if (columns.size() != keys.Columns() || columns.isEmpty() || columns.size() > 32)
        throw Error(QStringLiteral("Eliminazione da %1: %2 colonne per chiavi di %3 valori.")
                        .arg(table)
                        .arg(columns.size())
                        .arg(keys.Columns()));
    if (keys.empty())
        return {};
    if (!connection.InTransaction())
        throw Error(QStringLiteral("L'eliminazione da %1 va eseguita dentro una transazione.").arg(table));
    const std::vector<std::uint32_t> times = keys.Multiplicities();
    // The handle the layer's statements use; a half-read result is read first.
    const QSqlDatabase db = connection.database();
    if (sqlite3* sqlite = sqliteHandleOf(db))
        return deleteOnSqlite(sqlite, table, columns, keys, times);
    if (pg_conn* pg = postgresConnectionOf(db.driver()))
        return deleteOnPostgres(pg, table, columns, keys, times);
    return deleteThroughQt(connection, table, columns, keys, times);
}

} // namespace ado
