#pragma once

#include "platform/ado/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

namespace ado {

enum CursorTypeEnum { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3 };

class Recordset;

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
//    RecordCount is exact;
//  - any other statement (DELETE ...): run at Open; the recordset stays closed.
// Values go in through Parameters, bound to the '?' marks of the source.
class Recordset
{
public:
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

    // Whole snapshot access for binding a grid to the result.
    const std::vector<QVariantList>& Rows();

private:
    friend class Field;
    enum class Mode { Closed, Table, LazyTable, Snapshot };

    void requireOpen() const;
    void fetch();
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
};

using RecordsetPtr = std::shared_ptr<Recordset>;

} // namespace ado
