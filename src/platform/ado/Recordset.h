#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ado {

class PostgresReader;

enum CursorTypeEnum { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3 };

class Recordset;

// One field of a record on its way from the database to a consumer that takes
// the records as they come (Recordset::forEachRecord): SQLite's own value
// where the database is SQLite, else the value Fields().Value() gives.
// Valid only during the sink's call.
struct FieldView {
    enum class Kind { Null, Integer, Real, Utf8, Variant };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    const char* utf8 = nullptr; // Utf8: text of size bytes
    qsizetype size = 0;
    const QVariant* variant = nullptr;
    // The value as Fields().Value() reads it.
    QVariant toVariant() const;
};

// One column of the current record. A database Null reads as a null QVariant.
class Field
{
public:
    Field(Recordset* owner, int index)
        : owner_(owner)
        , index_(index)
    {
    }
    QString Name() const;
    QVariant Value() const;
    bool IsNull() const { return Value().isNull(); }
    // Assignment while a new row is pending (AddNew ... Update).
    void SetValue(const QVariant& value);
    Field& operator=(const QVariant& value)
    {
        SetValue(value);
        return *this;
    }

private:
    Recordset* owner_;
    int index_;
};

// The ADO recordset subset the program uses. Its source is one of:
//  - a table name: nothing is read; AddNew / Update insert into the table;
//  - "SELECT * FROM <table>": read only when first navigated, so a recordset
//    opened just to add rows never reads the table;
//  - any other SELECT: run at Open and kept as a static snapshot, so
//    RecordCount is exact. Its rows are read forward as they are needed
//    (a small result at once): navigation reads up to the current record,
//    RecordCount and MoveLast read them all, and any other statement on the
//    database makes a half-read result read its rest first. A result that
//    ends in an error (a broken connection, a failing row) is that error
//    wherever it is read: every read from then on throws it, never a
//    shorter result;
//  - any other statement (DELETE ...): run at Open; the recordset stays closed.
// Values go in through Parameters, bound to the '?' marks of the source.
class Recordset
{
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    ConnectionPtr ActiveConnection;
    QString Source;
    int CursorType = adOpenForwardOnly;
    int LockType = adLockReadOnly;
    QVariantList Parameters;

    void Open();
    void Close();
    bool IsOpen() const { return open_; }

    // EOF and BOF are C macros, hence the spelling.
    bool Eof();
    bool Bof();
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    int RecordCount();

    int FieldCount();
    QStringList FieldNames();
    Field Fields(int index);
    Field Fields(const QString& name);

    void AddNew();
    void Update();

    // Whole snapshot access.
    const std::vector<QVariantList>& Rows();

    // Hands every record, from the first, to sink (FieldCount fields each)
    // and returns how many. Records the recordset has not read yet go from
    // the database to sink without being kept: the rows of a large result
    // are never held twice. Navigating afterwards runs the statement again.
    using RecordSink = std::function<void(const FieldView* fields)>;
    int forEachRecord(const RecordSink& sink);

private:
    friend class Field;
    enum class Mode { Closed, Table, LazyTable, Snapshot };

    void requireOpen() const;
    int streamRecords(const RecordSink& sink);
    // Runs the statement when it has not run yet; rows then come as read.
    void fetch();
    // Reads until rows_ holds position, or the result ends.
    void readUpTo(qsizetype position);
    void readRest();
    bool readRow();
    void stopReading();
    // Keeps the error the result ended in and stops reading; returns it.
    const Error& failWith(const Error& error);
    void loadTableColumns(const QString& table);
    int indexOf(const QString& name);
    QVariant valueAt(int index);
    void setValueAt(int index, const QVariant& value);

    Mode mode_ = Mode::Closed;
    bool open_ = false;
    bool fetched_ = false;
    QString table_;
    QStringList names_;
    std::vector<QVariantList> rows_;
    qsizetype position_ = 0;
    bool adding_ = false;
    QVariantList pending_;
    std::vector<bool> assigned_;
    QString keyColumn_;
    // The result still being read: Qt's query, or on PostgreSQL a query
    // with values, whose rows Qt's driver would wait for all at once.
    QSqlQuery* live_ = nullptr;
    std::unique_ptr<QSqlQuery> ownQuery_;
    std::unique_ptr<PostgresReader> reader_;
    ConnectionPtr readingOn_;
    // The error the result ended in, once it met one.
    std::optional<Error> failure_;
};

using RecordsetPtr = std::shared_ptr<Recordset>;

} // namespace ado
