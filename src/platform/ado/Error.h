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

    // A commit was sent and its answer never came (the connection broke or
    // the server stopped answering): the database may or may not have
    // carried out the action, and only reading it again tells.
    bool OutcomeUnknown() const { return outcomeUnknown_; }
    Error& SetOutcomeUnknown(bool unknown)
    {
        outcomeUnknown_ = unknown;
        return *this;
    }

private:
    bool rowAtFault_ = false;
    bool outcomeUnknown_ = false;
};

// The row-refusal codes of each engine: SQLite's primary result codes and
// PostgreSQL's SQLSTATE classes 22 (data), 23 (integrity) and P0 (raised by a
// trigger about the row).
bool SqliteRowAtFault(int resultCode);
bool PostgresRowAtFault(const QString& sqlState);

} // namespace ado
