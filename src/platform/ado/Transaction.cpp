#include "platform/ado/Transaction.h"

namespace ado {

void Transaction::Begin(ConnectionPtr connection)
{
    connection->BeginTrans();
    connection_ = std::move(connection);
}

void Transaction::Commit()
{
    if (connection_)
        connection_->CommitTrans();
    connection_.reset();
}

void Transaction::Rollback()
{
    if (connection_ && connection_->InTransaction())
        connection_->RollbackTrans();
    connection_.reset();
}

Transaction::~Transaction()
{
    if (!connection_)
        return;
    // The failure that brought us here is what the user must hear about.
    try {
        if (connection_->InTransaction())
            connection_->RollbackTrans();
    } catch (...) {
    }
}

} // namespace ado
