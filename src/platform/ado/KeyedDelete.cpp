#include "platform/ado/KeyedDelete.h"

#include "platform/Counted.h"
#include "platform/ado/BulkInsert.h"
#include "platform/ado/Error.h"
#include "platform/ado/PostgresReader.h"
#include "platform/ado/SqliteLockWait.h"

#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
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

void KeyList::reserveText(int column, qsizetype bytes)
{
    texts_[std::size_t(column)].reserve(bytes);
}

void KeyList::AddNumber(std::int32_t value)
{
    cells_.append(std::uint32_t(value));
    nulls_.push_back(false);
}

void KeyList::AddText(QAnyStringView text)
{
    QByteArray& bytes = texts_[std::size_t(cells_.size() % qsizetype(kinds_.size()))];
    // Most texts are plain ASCII: their bytes go in as they are.
    const qsizetype at = bytes.size();
    bytes.resize(at + text.size());
    char* out = bytes.data() + at;
    const bool ascii = text.visit([out](auto v) {
        for (qsizetype i = 0; i < v.size(); ++i) {
            const char16_t c = QChar(v[i]).unicode();
            if (c >= 0x80)
                return false;
            out[i] = char(c);
        }
        return true;
    });
    if (!ascii) {
        bytes.truncate(at);
        bytes += text.toString().toUtf8();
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
        throw Error(QStringLiteral("Chiave con %1 invece di %2.")
                        .arg(Counted(qint64(std::size_t(cells_.size()) - count_ * kinds_.size()), "valore", "valori"))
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

int KeyList::compare(std::size_t a, std::size_t b) const
{
    for (int c = 0; c < Columns(); ++c) {
        const bool nullA = IsNull(a, c);
        if (nullA != IsNull(b, c))
            return nullA ? -1 : 1;
        if (nullA)
            continue;
        if (ColumnKind(c) == Kind::Number) {
            const std::int32_t x = Number(a, c), y = Number(b, c);
            if (x != y)
                return x < y ? -1 : 1;
        } else {
            const int r = Text(a, c).compare(Text(b, c));
            if (r != 0)
                return r;
        }
    }
    return 0;
}

std::uint32_t KeyList::prefix(std::size_t key) const
{
    // Orders as the first value does, where two prefixes differ; keys with
    // equal prefixes are ordered by all of their values.
    if (IsNull(key, 0))
        return 0;
    if (ColumnKind(0) == Kind::Number)
        return std::uint32_t(Number(key, 0)) ^ 0x80000000u;
    const QByteArrayView text = Text(key, 0);
    std::uint32_t p = 0;
    for (qsizetype i = 0; i < 4; ++i)
        p = (p << 8) | (i < text.size() ? std::uint8_t(text[i]) : 0u);
    return p;
}

std::vector<KeyList::Distinct> KeyList::DistinctKeys() const
{
    // Sorted first by the prefix of the first value, in the entries' own
    // fields (times holds the prefix until the keys are counted), so that a
    // million keys sort without reading their values and take no more room
    // than their entries.
    std::vector<Distinct> entries(count_);
    for (std::size_t k = 0; k < count_; ++k)
        entries[k] = {std::uint32_t(k), prefix(k)};
    const auto byPrefix = [](const Distinct& a, const Distinct& b) {
        return a.times != b.times ? a.times < b.times : a.key < b.key;
    };
    std::sort(entries.begin(), entries.end(), byPrefix);
    // Equal keys keep their order, so that each group's first is its first.
    const auto byValues = [this](const Distinct& a, const Distinct& b) {
        const int r = compare(a.key, b.key);
        return r != 0 ? r < 0 : a.key < b.key;
    };
    for (auto run = entries.begin(); run != entries.end();) {
        auto next = run + 1;
        while (next != entries.end() && next->times == run->times)
            ++next;
        if (next - run > 1)
            std::sort(run, next, byValues);
        run = next;
    }
    std::size_t distinct = 0;
    std::uint32_t lastPrefix = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Distinct e = entries[i];
        if (distinct > 0 && e.times == lastPrefix && compare(entries[distinct - 1].key, e.key) == 0) {
            ++entries[distinct - 1].times;
            continue;
        }
        lastPrefix = e.times;
        entries[distinct++] = {e.key, 1};
    }
    entries.resize(distinct);
    return entries;
}

// ---- the deletion

namespace {

using Distinct = KeyList::Distinct;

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

// A statement prepared with sqlite3 directly, finalized when it goes.
struct SqliteStatement {
    sqlite3_stmt* statement = nullptr;
    QString sql;
    ~SqliteStatement() { sqlite3_finalize(statement); }

    void prepare(sqlite3* db, const QString& text)
    {
        sql = text;
        const QByteArray utf8 = text.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, nullptr) != SQLITE_OK)
            throw sqliteStatementError(db, sql);
    }
    // Throws the database's words for the step that failed, the statement
    // reset for its next use.
    [[noreturn]] void fail(sqlite3* db)
    {
        const Error error = sqliteStatementError(db, sql);
        sqlite3_reset(statement);
        throw error;
    }
};

// Whether the row the statement stands on holds exactly the key's values, as
// the key's statement would compare them; anything it cannot tell as equal
// (a number stored as text, say) counts as different.
bool sqliteRowHolds(sqlite3_stmt* row, const KeyList& keys, std::size_t key)
{
    for (int c = 0; c < keys.Columns(); ++c) {
        const int type = sqlite3_column_type(row, c);
        if (keys.IsNull(key, c)) {
            if (type != SQLITE_NULL)
                return false;
        } else if (keys.ColumnKind(c) == KeyList::Kind::Number) {
            if (type != SQLITE_INTEGER || sqlite3_column_int64(row, c) != keys.Number(key, c))
                return false;
        } else {
            if (type != SQLITE_TEXT)
                return false;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, c));
            if (QByteArrayView(text, sqlite3_column_bytes(row, c)) != keys.Text(key, c))
                return false;
        }
    }
    return true;
}

// Groups whose every row the keys name, one key a row: each goes in one
// statement by its group value, which deletes exactly the rows the keys
// would, a page at a time instead of a look-up per row. The transaction
// holds the database's write lock, so nothing changes between the reading
// and the deletion. Returns, for each distinct key, whether it was done so.
std::vector<bool> deleteWholeGroupsOnSqlite(sqlite3* db, const QString& table, const QStringList& columns,
                                            const KeyList& keys, const std::vector<Distinct>& distinct,
                                            int groupColumn, KeyedDeleteTally& result)
{
    std::vector<bool> done(distinct.size(), false);
    // Smaller groups cost little key by key.
    constexpr std::size_t kWholeGroupFrom = 1000;
    std::map<std::int32_t, std::vector<std::uint32_t>> groups; // value -> entries of distinct
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const std::size_t k = distinct[i].key;
        if (distinct[i].times == 1 && !keys.IsNull(k, groupColumn) && !keys.IsNull(k, 0))
            groups[keys.Number(k, groupColumn)].push_back(std::uint32_t(i));
    }
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 ORDER BY %4")
                               .arg(columns.join(QStringLiteral(", ")), table, columns[groupColumn], columns[0]);
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(table, columns[groupColumn]);
    SqliteStatement reading, deleting;
    for (auto& [value, entries] : groups) {
        if (entries.size() < kWholeGroupFrom)
            continue;
        // In the order the rows come: by the first column.
        std::sort(entries.begin(), entries.end(), [&](std::uint32_t a, std::uint32_t b) {
            return keys.Number(distinct[a].key, 0) < keys.Number(distinct[b].key, 0);
        });
        if (!reading.statement) {
            reading.prepare(db, select);
            deleting.prepare(db, remove);
        }
        sqlite3_bind_int64(reading.statement, 1, value);
        std::size_t matched = 0;
        bool whole = true;
        for (;;) {
            const int rc = sqlite3_step(reading.statement);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                reading.fail(db);
            if (matched == entries.size() || !sqliteRowHolds(reading.statement, keys, distinct[entries[matched]].key)) {
                whole = false;
                break;
            }
            ++matched;
        }
        sqlite3_reset(reading.statement);
        if (!whole || matched != entries.size())
            continue;
        sqlite3_bind_int64(deleting.statement, 1, value);
        if (sqlite3_step(deleting.statement) != SQLITE_DONE)
            deleting.fail(db);
        sqlite3_reset(deleting.statement);
        const qint64 deleted = sqlite3_changes64(db);
        if (deleted != qint64(matched))
            throw Error(statementMessage(QStringLiteral("%1 invece di %2")
                                             .arg(Counted(deleted, "riga eliminata", "righe eliminate"))
                                             .arg(matched),
                                         remove));
        tally(result, deleted, qint64(matched));
        for (const std::uint32_t i : entries)
            done[i] = true;
    }
    return done;
}

// SQLite: one statement per key, prepared once for keys whose first value is
// a value and once for those where it is Null. The unary plus keeps the
// other columns out of the choice of index; IS compares Null with Null. The
// keys go from the last of their first values to the first, so the rows are
// reached in the order of the table and its index, each page changed once,
// and each row leaves the end of its page, where nothing behind it moves.
KeyedDeleteTally deleteOnSqlite(sqlite3* db, const QString& table, const QStringList& columns, const KeyList& keys,
                                const std::vector<Distinct>& distinct, int groupColumn)
{
    KeyedDeleteTally result;
    std::vector<bool> done;
    // Rows come ordered by a first column of whole numbers, as the keys sort.
    if (groupColumn > 0 && keys.ColumnKind(groupColumn) == KeyList::Kind::Number
        && keys.ColumnKind(0) == KeyList::Kind::Number)
        done = deleteWholeGroupsOnSqlite(db, table, columns, keys, distinct, groupColumn, result);
    SqliteStatement byValue, byNull;
    const auto prepare = [&](SqliteStatement& s, bool nullFirst) {
        QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, columns[0])
                      + (nullFirst ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?1"));
        for (qsizetype c = 1; c < columns.size(); ++c)
            sql += QStringLiteral(" AND +%1 IS ?%2").arg(columns[c]).arg(c + 1);
        s.prepare(db, sql);
    };
    for (auto it = distinct.rbegin(); it != distinct.rend(); ++it) {
        if (!done.empty() && done[std::size_t(distinct.rend() - it - 1)])
            continue;
        const Distinct& d = *it;
        const std::size_t k = d.key;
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
        if (rc != SQLITE_DONE)
            s.fail(db);
        sqlite3_reset(s.statement);
        tally(result, sqlite3_changes(db), d.times);
    }
    return result;
}

// PostgreSQL: the distinct keys go to a temporary table by COPY, each with its
// number; one statement per kind of first value deletes the rows the keys
// name and sends back, by COPY, the number of the key of each row deleted.
// The server plans once, a join the size of the deletion, however many keys
// there are.
class PostgresSession
{
public:
    explicit PostgresSession(pg_conn* connection)
        : connection_(connection)
    {
    }
    ~PostgresSession()
    {
        // A copy left halfway by a failure ends before the transaction is undone.
        if (PQtransactionStatus(connection_) == PQTRANS_ACTIVE) {
            PQputCopyEnd(connection_, "eliminazione interrotta");
            while (PGresult* r = PQgetResult(connection_))
                PQclear(r);
        }
    }
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    // Runs a statement; a COPY is then left to send or receive its data.
    void run(const QString& sql)
    {
        countStatement();
        const Result result(PQexec(connection_, sql.toUtf8().constData()));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_COPY_IN
            && status != PGRES_COPY_OUT)
            throw postgresStatementError(connection_, result.get(), sql);
    }
    void send(QByteArray& data, const QString& sql)
    {
        if (PQputCopyData(connection_, data.constData(), int(data.size())) != 1)
            throw postgresStatementError(connection_, nullptr, sql);
        data.clear();
    }
    void endCopyIn(const QString& sql)
    {
        if (PQputCopyEnd(connection_, nullptr) != 1)
            throw postgresStatementError(connection_, nullptr, sql);
        finish(sql);
    }
    // Each line the server copies out, until its end.
    template <typename F> void receive(const QString& sql, F&& line)
    {
        char* buffer = nullptr;
        int length;
        while ((length = PQgetCopyData(connection_, &buffer, 0)) > 0) {
            line(buffer, length);
            PQfreemem(buffer);
        }
        if (length == -2)
            throw postgresStatementError(connection_, nullptr, sql);
        finish(sql);
    }

private:
    struct Clear {
        void operator()(PGresult* r) const { PQclear(r); }
    };
    using Result = std::unique_ptr<PGresult, Clear>;

    // The statement's own end: its error, if it failed.
    void finish(const QString& sql)
    {
        Result failed;
        while (PGresult* r = PQgetResult(connection_)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && !failed)
                failed.reset(r);
            else
                PQclear(r);
        }
        if (failed)
            throw postgresStatementError(connection_, failed.get(), sql);
    }

    pg_conn* connection_;
};

void appendNumber(QByteArray& out, qint64 n)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end - digits);
}

KeyedDeleteTally deleteOnPostgres(pg_conn* pg, const QString& table, const QStringList& columns, const KeyList& keys,
                                  const std::vector<Distinct>& distinct)
{
    PostgresSession session(pg);
    const QString keysTable = QStringLiteral("vq_deleted_keys");
    QStringList definition;
    for (int c = 0; c < keys.Columns(); ++c)
        definition << QStringLiteral("k%1 %2").arg(c).arg(keys.ColumnKind(c) == KeyList::Kind::Number
                                                              ? QStringLiteral("integer")
                                                              : QStringLiteral("text"));
    // A deletion of many rows joins them in memory rather than in batches on
    // disk, and is not worth compiling.
    session.run(QStringLiteral("SET LOCAL work_mem = '256MB'; SET LOCAL jit = off; "
                               "CREATE TEMPORARY TABLE %1 (%2, n integer NOT NULL) ON COMMIT DROP")
                    .arg(keysTable, definition.join(QStringLiteral(", "))));
    const QString copyIn = QStringLiteral("COPY %1 FROM STDIN").arg(keysTable);
    session.run(copyIn);
    QByteArray data;
    constexpr qsizetype kChunk = 1 << 20;
    data.reserve(kChunk + 4096);
    bool nullFirst = false;
    for (std::size_t n = 0; n < distinct.size(); ++n) {
        const std::size_t k = distinct[n].key;
        nullFirst = nullFirst || keys.IsNull(k, 0);
        for (int c = 0; c < keys.Columns(); ++c) {
            if (keys.IsNull(k, c))
                data += "\\N";
            else if (keys.ColumnKind(c) == KeyList::Kind::Number)
                appendNumber(data, keys.Number(k, c));
            else
                AppendCopyText(data, keys.Text(k, c));
            data += '\t';
        }
        appendNumber(data, qint64(n));
        data += '\n';
        if (data.size() >= kChunk)
            session.send(data, copyIn);
    }
    if (!data.isEmpty())
        session.send(data, copyIn);
    session.endCopyIn(copyIn);

    std::vector<std::uint32_t> rows(distinct.size(), 0);
    for (const bool nullGroup : {false, true}) {
        if (nullGroup && !nullFirst)
            break;
        QString match = nullGroup ? QStringLiteral("t.%1 IS NULL AND k.k0 IS NULL").arg(columns[0])
                                  : QStringLiteral("t.%1 = k.k0").arg(columns[0]);
        for (qsizetype c = 1; c < columns.size(); ++c)
            match += QStringLiteral(" AND t.%1 IS NOT DISTINCT FROM k.k%2").arg(columns[c]).arg(c);
        const QString sql =
            QStringLiteral("COPY (DELETE FROM %1 t USING %2 k WHERE %3 RETURNING k.n) TO STDOUT").arg(table, keysTable, match);
        session.run(sql);
        session.receive(sql, [&rows](const char* line, int length) {
            std::uint32_t n = 0;
            std::from_chars(line, line + length, n);
            if (n < rows.size())
                ++rows[n];
        });
    }
    session.run(QStringLiteral("DROP TABLE %1").arg(keysTable));
    KeyedDeleteTally result;
    for (std::size_t n = 0; n < distinct.size(); ++n)
        tally(result, rows[n], distinct[n].times);
    return result;
}

} // namespace

KeyedDeleteTally DeleteByKeys(Connection& connection, const QString& table, const QStringList& columns,
                              const KeyList& keys, int groupColumn)
{
    if (columns.size() != keys.Columns() || columns.isEmpty() || columns.size() > 32)
        throw Error(QStringLiteral("Eliminazione da %1: %2 per chiavi di %3.")
                        .arg(table, Counted(columns.size(), "colonna", "colonne"),
                             Counted(keys.Columns(), "valore", "valori")));
    if (keys.empty())
        return {};
    if (!connection.InTransaction())
        throw Error(QStringLiteral("L'eliminazione da %1 va eseguita dentro una transazione.").arg(table));
    const std::vector<Distinct> distinct = keys.DistinctKeys();
    // The handle the layer's statements use; a half-read result is read first.
    const QSqlDatabase db = connection.database();
    if (sqlite3* sqlite = sqliteHandleOf(db))
        return deleteOnSqlite(sqlite, table, columns, keys, distinct, groupColumn);
    if (pg_conn* pg = postgresConnectionOf(db.driver()))
        return deleteOnPostgres(pg, table, columns, keys, distinct);
    // The layer opens nothing else.
    throw Error(QStringLiteral("Driver di database non disponibile per l'eliminazione da %1.").arg(table));
}

} // namespace ado
