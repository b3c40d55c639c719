#pragma once

#include "platform/ado/Connection.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace ado {

// Keys of rows, kept compactly: one whole number (64 bits) or one text (held
// as UTF-8) per column, any value possibly Null. A million keys of a few short
// texts take about their texts' bytes and four bytes a value, where a list of
// variants per key would take several times that.
class KeyList
{
public:
    enum class Kind : std::uint8_t { Number, Text };

    explicit KeyList(std::vector<Kind> columns = {});

    int Columns() const { return int(kinds_.size()); }
    Kind ColumnKind(int column) const { return kinds_[std::size_t(column)]; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Room for keys, and for bytes of text in a column: filled without
    // growing, a list takes no more than it holds.
    void reserve(std::size_t keys);
    void reserveText(int column, qsizetype bytes);

    // The values of the next key, in the order of the columns; EndKey closes it.
    void AddNumber(std::int64_t value);
    void AddText(QAnyStringView text); // an empty text stays a text, never Null
    void AddNull();
    // Null for a null variant, otherwise the value as the column's kind.
    void Add(const QVariant& value);
    void EndKey();

    bool IsNull(std::size_t key, int column) const { return nulls_[key * kinds_.size() + std::size_t(column)]; }
    std::int64_t Number(std::size_t key, int column) const;
    QByteArrayView Text(std::size_t key, int column) const;
    // Null, or the value as a number or a text.
    QVariant Value(std::size_t key, int column) const;

    // The distinct keys (every value the same, Null equal only to Null), in
    // the order of their values, first column first: one entry each, with
    // how many times it was given.
    struct Distinct {
        std::uint32_t key; // the first of the equal keys
        std::uint32_t times;
    };
    std::vector<Distinct> DistinctKeys() const;

private:
    int compare(std::size_t a, std::size_t b) const;
    // The column of the value added next.
    int nextColumn() const { return int(nulls_.size() % kinds_.size()); }
    std::size_t cell(std::size_t key, int column) const { return key * kinds_.size() + std::size_t(column); }

    std::vector<Kind> kinds_;
    std::size_t count_ = 0;
    // A number's low 32 bits, or where the text ends in its column's bytes
    // (it starts where the key before's ends); QList and QByteArray grow in
    // place.
    QList<std::uint32_t> cells_;
    // The high halves of the numbers that do not fit in 32 bits (SQLite's
    // numbers past 2^31 - 1, seldom met), by their cells, in their order.
    struct Wide {
        std::size_t cell;
        std::int32_t high;
    };
    std::vector<Wide> wide_;
    std::vector<bool> nulls_;
    std::vector<QByteArray> texts_; // per column
};

// What a deletion by keys found, key by key. A key given n times stands for
// n rows.
struct KeyedDeleteTally {
    qint64 keys = 0;     // keys given, equal ones counted each time
    qint64 deleted = 0;  // rows deleted
    qint64 notFound = 0; // of the keys given, those beyond the rows their values named
    qint64 overKeys = 0; // keys whose values named more rows than they stand for
    qint64 overRows = 0; // the rows those named

    bool Exact() const { return notFound == 0 && overKeys == 0; }
};

// Deletes from table, inside the caller's transaction, every row that a key
// names: a row each of whose columns equals the key's value (a Null only a
// Null, never an empty text), and tells, key by key, how many rows each named
// against how many times it was given. The database looks rows up by the
// first column alone (it must be indexed); the others are only compared, so
// that neither engine goes through a producer's index holding all of its
// rows. Throws ado::Error when a statement fails.
//
// The engines' own interfaces do the work: on SQLite one prepared statement
// stepped per key; on PostgreSQL the keys go bound as arrays, one a column,
// to a statement that unnests them, deletes and returns the number of the
// key of each row deleted, so that the server plans once a batch of many
// thousand keys. Neither needs a right beyond deleting from and reading the
// table: no temporary table, no other object.
//
// groupColumn, when given, is an indexed whole-number column by which rows
// come in groups (an article's price list): on SQLite a large group whose
// every row a key names, one key a row, goes in one statement by its value,
// which deletes the same rows a page at a time.
KeyedDeleteTally DeleteByKeys(Connection& connection, const QString& table, const QStringList& columns,
                              const KeyList& keys, int groupColumn = -1);

} // namespace ado
