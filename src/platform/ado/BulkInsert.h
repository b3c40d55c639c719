#pragma once

#include "platform/ado/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace ado {

// Adds many rows to one table, every value bound, each statement prepared
// once and reused. For rows whose generated keys nobody needs (the articles
// of a price list). Use it inside a transaction: a batch that fails leaves
// the rows already sent to the caller's rollback.
//
// Qt's binding costs more than the inserts themselves, so where the engine's
// own interface is at hand the rows go through it: on SQLite one single-row
// INSERT stepped per row, on PostgreSQL COPY ... FROM STDIN in chunks (the
// values travel as data, never as statement text). Any other driver gets
// multi-row INSERT ... VALUES statements with bound values.
class BulkInsert
{
public:
    BulkInsert(ConnectionPtr connection, const QString& table, const QStringList& columns,
               int rowsPerStatement = 256);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // The next value of the current row, in the order of the columns.
    void Add(const QVariant& value) { pending_.append(value); }
    // Ends the current row; tag is the caller's name for it (a record number),
    // reported back by FirstPendingTag / LastPendingTag. Sends a full batch.
    void EndRow(qint64 tag = 0);
    // Sends the rows not sent yet.
    void Flush();

    qint64 RowsWritten() const { return written_; }
    int RowsPerStatement() const { return rowsPerStatement_; }
    // The tags of the rows waiting to be sent (after a failure: the failed batch).
    qint64 FirstPendingTag() const { return firstTag_; }
    qint64 LastPendingTag() const { return lastTag_; }
    int PendingRows() const { return pendingRows_; }

private:
    // A row closed with another number of values than the table's columns.
    Error wrongRowSize(qsizetype values) const;
    void send(int rows);
    void stepSqlite();
    void appendCopyRow();
    void sendCopy();
    QString statementFor(int rows) const;

    ConnectionPtr connection_;
    QString table_;
    QStringList columns_;
    int rowsPerStatement_ = 1;
    QVariantList pending_;
    int pendingRows_ = 0;
    qint64 firstTag_ = 0;
    qint64 lastTag_ = 0;
    qint64 written_ = 0;
    QString batchSql_;
    sqlite3* sqlite_ = nullptr;
    sqlite3_stmt* sqliteInsert_ = nullptr;
    pg_conn* postgres_ = nullptr;
    QByteArray copyData_;
    std::vector<qint64> copyTags_;
};

} // namespace ado
