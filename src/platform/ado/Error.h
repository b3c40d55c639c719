#pragma once

#include "platform/Failure.h"

namespace ado {

// A failure of the database layer, carrying the database's own words.
class Error : public Failure
{
public:
    using Failure::Failure;

    // The database refused the values of one row (a constraint, a value it
    // cannot take), as opposed to the database itself failing (a lost
    // connection, a full disk, a lock, a missing table): only then is the
    // row to blame.
    bool RowAtFault() const { return rowAtFault_; }
    Error& SetRowAtFault(bool atFault)
    {
        rowAtFault_ = atFault;
        return *this;
    }

private:
    bool rowAtFault_ = false;
};

// The row-refusal codes of each engine: SQLite's primary result codes and
// PostgreSQL's SQLSTATE classes 22 (data), 23 (integrity) and P0 (raised by a
// trigger about the row).
bool SqliteRowAtFault(int resultCode);
bool PostgresRowAtFault(const QString& sqlState);

} // namespace ado
