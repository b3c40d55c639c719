#pragma once

#include "platform/ado/KeyedDelete.h"

#include <QString>
#include <QStringList>

namespace ado {
class Connection;
}

// Deletes ticked rows of one table named by their identifying values, key by
// key: a key ticked n times deletes exactly n rows, or nothing is deleted. A
// key matches a row when every column equals its value; a null value matches
// a Null column only, never an empty text.
class RowDeletion
{
public:
    // columns: the identifying columns. The first must be indexed: rows are
    // looked up by it, and the others only compared.
    // groupColumn: see ado::DeleteByKeys.
    RowDeletion(QString table, QStringList columns, int groupColumn = -1);

    // Deletes, on connection and inside the caller's transaction, the rows
    // that the ticked keys name (one value per column each), and returns how
    // many. Throws, through RequireTickedRowsDeleted, when any key names
    // another number of rows than it was ticked (a row changed or went away
    // meanwhile, or an unticked twin would go with it), so that the caller's
    // transaction undoes the whole deletion; throws ado::Error when a
    // statement fails.
    qint64 DeleteTicked(ado::Connection& connection, const ado::KeyList& ticked) const;

private:
    QString table_;
    QStringList columns_;
    int groupColumn_;
};

// Throws, with a message that says what happened, when a deletion of ticked
// rows did not delete for every ticked key the rows it stands for.
void RequireTickedRowsDeleted(const ado::KeyedDeleteTally& tally);
