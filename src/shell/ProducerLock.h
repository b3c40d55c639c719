#pragma once

#include "platform/ado/Connection.h"

#include <QStringList>
#include <QVariantList>

// Imports and deletions that write the same producer's data (its price lists
// and articles, its families) run one after the other, never interleaved:
// each takes its producers' locks at the start of its transaction and holds
// them until it ends. Another desk's action on the same producer waits for
// them, up to the busy timeout.
//
// Several producers are locked in one order (sorted), so two actions that
// lock the same ones cannot wait for each other.
// The name of a producer's lock, the same on every desk.
QString ProducerLockName(const QString& producer);

void LockProducers(const ado::ConnectionPtr& connection, QStringList producers);

// The producers of the given price lists (IdListino values).
void LockProducersOfPriceLists(const ado::ConnectionPtr& connection, const QVariantList& idListini);
