#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace ado {
class Connection;
}

// Deletes rows of one table named by their identifying values, in blocks of
// keys per statement, so that the cost grows with the number of rows and a
// server is asked once per block, not once per row. A key matches a row when
// every column equals its value; a null value matches a Null column only,
// never an empty text.
class RowDeletion
{
public:
    // columns: the identifying columns. The first must be indexed: each
    // statement first narrows to the rows holding one of its block's values
    // there, then checks every column.
    RowDeletion(QString table, QStringList columns);

    // Deletes, on connection and inside the caller's transaction, the rows
    // that match the keys (one value per column each). Returns the number of
    // rows deleted. Throws ado::Error when a statement fails.
    int Delete(ado::Connection& connection, const std::vector<QVariantList>& keys) const;

private:
    QString statement(const std::vector<QVariantList>& keys, std::size_t first, std::size_t count,
                      QVariantList& values) const;

    QString table_;
    QStringList columns_;
};

// Throws, with a message that says what happened, when a deletion of ticked
// rows deleted another number of rows than were ticked (a row changed or
// went away meanwhile). Called inside the deletion's transaction, so that
// the throw undoes it whole.
void RequireTickedRowsDeleted(qsizetype ticked, qsizetype deleted);
