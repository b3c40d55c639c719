#include "platform/ado/KeyedDelete.h"

#include "platform/Counted.h"
#include "platform/ado/Error.h"
#include "platform/ado/PostgresReader.h"
#include "platform/ado/SqliteLockWait.h"

#include <QSqlDriver>
#include <QtEndian>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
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

void KeyList::AddNumber(std::int64_t value)
{
    if (value != std::int32_t(value))
        wide_.push_back({std::size_t(cells_.size()), std::int32_t(value >> 32)});
    cells_.append(std::uint32_t(value));
    nulls_.push_back(false);
}

void KeyList::AddText(QAnyStringView text)
{
    QByteArray& bytes = texts_[std::size_t(nextColumn())];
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
    const std::size_t column = std::size_t(nextColumn());
    cells_.append(kinds_[column] == Kind::Text ? std::uint32_t(texts_[column].size()) : 0u);
    nulls_.push_back(true);
}

void KeyList::Add(const QVariant& value)
{
    if (value.isNull())
        AddNull();
    else if (kinds_[std::size_t(nextColumn())] == Kind::Number)
        AddNumber(value.toLongLong());
    else
        AddText(value.toString());
}

void KeyList::EndKey()
{
    if (nulls_.size() != (count_ + 1) * kinds_.size())
        throw Error(QStringLiteral("Chiave con %1 invece di %2.")
                        .arg(Counted(qint64(nulls_.size() - count_ * kinds_.size()), "valore", "valori"))
                        .arg(kinds_.size()));
    ++count_;
}

std::int64_t KeyList::Number(std::size_t key, int column) const
{
    const std::size_t at = cell(key, column);
    const std::uint32_t low = cells_[qsizetype(at)];
    if (!wide_.empty()) {
        const auto it = std::lower_bound(wide_.begin(), wide_.end(), at,
                                         [](const Wide& w, std::size_t c) { return w.cell < c; });
        if (it != wide_.end() && it->cell == at)
            return std::int64_t((std::uint64_t(std::uint32_t(it->high)) << 32) | low);
    }
    return std::int32_t(low);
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
        return qlonglong(Number(key, column));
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
            const std::int64_t x = Number(a, c), y = Number(b, c);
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

std::vector<KeyList::Distinct> KeyList::DistinctKeys() const
{
    // A 32-bit prefix of each key that never orders two keys against their
    // values: a number's distance from the least one, shifted right as far
    // as the numbers' range needs to fit (so article numbers, however large,
    // stay apart when they lie within four thousand million of each other);
    // a text's first four bytes. Keys with equal prefixes are ordered by all
    // of their values.
    std::int64_t least = 0;
    int shift = 0;
    if (count_ > 0 && ColumnKind(0) == Kind::Number) {
        bool any = false;
        std::int64_t most = 0;
        for (std::size_t k = 0; k < count_; ++k) {
            if (IsNull(k, 0))
                continue;
            const std::int64_t v = Number(k, 0);
            least = any ? std::min(least, v) : v;
            most = any ? std::max(most, v) : v;
            any = true;
        }
        for (std::uint64_t range = std::uint64_t(most) - std::uint64_t(least); (range >> shift) > 0xFFFFFFFFu;)
            ++shift;
    }
    const auto prefix = [&](std::size_t key) -> std::uint32_t {
        if (IsNull(key, 0))
            return 0;
        if (ColumnKind(0) == Kind::Number)
            return std::uint32_t((std::uint64_t(Number(key, 0)) - std::uint64_t(least)) >> shift);
        const QByteArrayView text = Text(key, 0);
        std::uint32_t p = 0;
        for (qsizetype i = 0; i < 4; ++i)
            p = (p << 8) | (i < text.size() ? std::uint8_t(text[i]) : 0u);
        return p;
    };
    // Sorted first by the prefix, in the entries' own fields (times holds
    // the prefix until the keys are counted), so that a million keys sort
    // without reading their values and take no more room than their entries.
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
    // value -> entries of distinct, in the order the rows come (by the first
    // column), as the distinct keys are ordered by their values
    std::map<std::int64_t, std::vector<std::uint32_t>> groups;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const std::size_t k = distinct[i].key;
        if (distinct[i].times == 1 && !keys.IsNull(k, groupColumn) && !keys.IsNull(k, 0))
            groups[keys.Number(k, groupColumn)].push_back(std::uint32_t(i));
    }
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 ORDER BY %4")
                               .arg(columns.join(QStringLiteral(", ")), table, columns[groupColumn], columns[0]);
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(table, columns[groupColumn]);
    SqliteStatement reading, deleting;
    for (const auto& [value, entries] : groups) {
        if (entries.size() < kWholeGroupFrom)
            continue;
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

// PostgreSQL: the distinct keys go bound, one array of values a column (in
// binary, so that no value needs quoting), to a statement that unnests them
// with their numbers, deletes the rows they name and returns, row by row, the
// number of the key that named it. It needs no right beyond deleting from
// the table and reading its columns: no temporary table. The keys go in
// batches of a couple of megabytes, so that neither side holds every key at
// once; a batch of numbers also names the range its first values span, as
// they come sorted, so that the server reads no more of the first column's
// index than that range, however it joins. Keys whose first value is Null
// go by a statement of their own, since the first column is looked up by
// equality, which never holds for Null.
constexpr Oid kInt8Array = 1016;
constexpr Oid kTextArray = 1009;
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;

void appendInt32(QByteArray& out, std::int32_t v)
{
    const std::uint32_t big = qToBigEndian(std::uint32_t(v));
    out.append(reinterpret_cast<const char*>(&big), 4);
}

// One column's values as a one-dimensional array in PostgreSQL's binary form.
class BinaryArray
{
public:
    explicit BinaryArray(KeyList::Kind kind)
        : element_(kind == KeyList::Kind::Number ? kInt8 : kText)
    {
        clear();
    }
    void clear()
    {
        bytes_.clear();
        bytes_.append(kHeader, '\0'); // written when the array is sent
        count_ = 0;
        nulls_ = false;
    }
    void appendNull()
    {
        appendInt32(bytes_, -1);
        nulls_ = true;
        ++count_;
    }
    void appendNumber(std::int64_t v)
    {
        appendInt32(bytes_, 8);
        const std::uint64_t big = qToBigEndian(std::uint64_t(v));
        bytes_.append(reinterpret_cast<const char*>(&big), 8);
        ++count_;
    }
    void appendText(QByteArrayView text)
    {
        appendInt32(bytes_, std::int32_t(text.size()));
        bytes_.append(text.data(), text.size());
        ++count_;
    }
    qsizetype size() const { return bytes_.size(); }
    // The whole array: dimensions, whether any element is Null, the
    // elements' type, then the one dimension's length and lower bound.
    const QByteArray& finished()
    {
        QByteArray header;
        for (const std::int32_t v : {1, nulls_ ? 1 : 0, std::int32_t(element_), count_, 1})
            appendInt32(header, v);
        bytes_.replace(0, kHeader, header);
        return bytes_;
    }

private:
    static constexpr qsizetype kHeader = 20;
    Oid element_;
    QByteArray bytes_;
    std::int32_t count_ = 0;
    bool nulls_ = false;
};

KeyedDeleteTally deleteOnPostgres(pg_conn* pg, const QString& table, const QStringList& columns, const KeyList& keys,
                                  const std::vector<Distinct>& distinct)
{
    // A batch's keys are joined in memory, and a deletion is not worth
    // compiling; both are the session's own settings, for this transaction.
    const QString settings = QStringLiteral("SET LOCAL work_mem = '64MB'; SET LOCAL jit = off");
    countStatement();
    const PostgresResult set(PQexec(pg, settings.toUtf8().constData()));
    if (PQresultStatus(set.get()) != PGRES_COMMAND_OK)
        throw postgresStatementError(pg, set.get(), settings);

    const int n = keys.Columns();
    const bool numbered = keys.ColumnKind(0) == KeyList::Kind::Number;
    QStringList arrays, names;
    for (int c = 0; c < n; ++c) {
        arrays << QStringLiteral("$%1::%2[]").arg(c + 1).arg(keys.ColumnKind(c) == KeyList::Kind::Number
                                                                 ? QStringLiteral("int8")
                                                                 : QStringLiteral("text"));
        names << QStringLiteral("k%1").arg(c);
    }
    const auto statement = [&](bool nullFirst) {
        QString match = nullFirst ? QStringLiteral("t.%1 IS NULL").arg(columns[0])
                        : numbered ? QStringLiteral("t.%1 BETWEEN $%2 AND $%3 AND t.%1 = k.k0").arg(columns[0]).arg(n + 1).arg(n + 2)
                                   : QStringLiteral("t.%1 = k.k0").arg(columns[0]);
        for (qsizetype c = 1; c < columns.size(); ++c)
            match += QStringLiteral(" AND t.%1 IS NOT DISTINCT FROM k.k%2").arg(columns[c]).arg(c);
        return QStringLiteral("DELETE FROM %1 t USING unnest(%2) WITH ORDINALITY AS k(%3, n) WHERE %4 RETURNING k.n")
            .arg(table, arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")), match);
    };

    std::vector<std::uint32_t> rows(distinct.size(), 0);
    std::vector<BinaryArray> values;
    for (int c = 0; c < n; ++c)
        values.emplace_back(keys.ColumnKind(c));
    std::vector<std::uint32_t> batch; // entries of distinct, in the order of their numbers
    // The arrays, then the least and the greatest first value of a batch of numbers.
    std::vector<Oid> types;
    for (int c = 0; c < n; ++c)
        types.push_back(keys.ColumnKind(c) == KeyList::Kind::Number ? kInt8Array : kTextArray);
    types.insert(types.end(), {kInt8, kInt8});
    const std::vector<int> formats(types.size(), 1);

    const auto send = [&](const QString& sql, bool nullFirst) {
        std::vector<const char*> data;
        std::vector<int> lengths;
        for (BinaryArray& v : values) {
            const QByteArray& array = v.finished();
            data.push_back(array.constData());
            lengths.push_back(int(array.size()));
        }
        std::uint64_t range[2] = {};
        const int count = nullFirst || !numbered ? n : n + 2;
        if (count > n) {
            range[0] = qToBigEndian(std::uint64_t(keys.Number(distinct[batch.front()].key, 0)));
            range[1] = qToBigEndian(std::uint64_t(keys.Number(distinct[batch.back()].key, 0)));
            for (const std::uint64_t& bound : range) {
                data.push_back(reinterpret_cast<const char*>(&bound));
                lengths.push_back(8);
            }
        }
        countStatement();
        const PostgresResult result(PQexecParams(pg, sql.toUtf8().constData(), count, types.data(), data.data(),
                                                 lengths.data(), formats.data(), 1));
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            throw postgresStatementError(pg, result.get(), sql);
        // Each row: the number (from 1) of its key in the batch, an int8.
        for (int r = 0, returned = PQntuples(result.get()); r < returned; ++r) {
            std::uint64_t big = 0;
            if (PQgetlength(result.get(), r, 0) == 8)
                std::memcpy(&big, PQgetvalue(result.get(), r, 0), 8);
            const std::uint64_t number = qFromBigEndian(big);
            if (number >= 1 && number <= batch.size())
                ++rows[batch[std::size_t(number - 1)]];
        }
        for (BinaryArray& v : values)
            v.clear();
        batch.clear();
    };

    constexpr qsizetype kBatchBytes = 2 << 20;
    for (const bool nullFirst : {false, true}) {
        const QString sql = statement(nullFirst);
        qsizetype bytes = 0;
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            const std::size_t k = distinct[i].key;
            if (keys.IsNull(k, 0) != nullFirst)
                continue;
            for (int c = 0; c < n; ++c) {
                BinaryArray& v = values[std::size_t(c)];
                const qsizetype before = v.size();
                if (keys.IsNull(k, c))
                    v.appendNull();
                else if (keys.ColumnKind(c) == KeyList::Kind::Number)
                    v.appendNumber(keys.Number(k, c));
                else
                    v.appendText(keys.Text(k, c));
                bytes += v.size() - before;
            }
            batch.push_back(std::uint32_t(i));
            if (bytes >= kBatchBytes) {
                send(sql, nullFirst);
                bytes = 0;
            }
        }
        if (!batch.empty())
            send(sql, nullFirst);
    }
    KeyedDeleteTally result;
    for (std::size_t i = 0; i < distinct.size(); ++i)
        tally(result, rows[i], distinct[i].times);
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
