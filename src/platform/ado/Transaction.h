#pragma once

#include "platform/ado/Connection.h"

namespace ado {

// One unit of work on a connection: rolled back when it goes out of scope
// without Commit, so an action that fails halfway leaves nothing behind.
class Transaction
{
public:
    Transaction() = default;
    explicit Transaction(ConnectionPtr connection) { Begin(std::move(connection)); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Begin(ConnectionPtr connection);
    void Commit();
    // Ends it undone, as going out of scope would, so that Begin can start
    // another.
    void Rollback();

private:
    ConnectionPtr connection_;
};

} // namespace ado
