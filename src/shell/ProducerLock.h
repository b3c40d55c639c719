#pragma once

#include "platform/ado/Connection.h"

#include <QStringList>

#include <cstdint>
#include <vector>

// Imports and deletions that write the same producer's data (its price lists
// and articles, its families) run one after the other, never interleaved:
// each takes its producers' locks at the start of its transaction and holds
// them until it ends. Another desk's action on the same producer waits for
// them, up to the busy timeout.
//
// A clear empties a whole table, whatever producer its rows belong to: it
// takes the table's lock exclusively, while every import and deletion takes
// it shared before its producers' locks. So a clear waits for the writers
// under way and the writers that come later wait for the clear: neither
// lands half inside the other (a price list cleared without its articles).
// The price-list headers and their articles are cleared together and share
// the lock of ARTICOLI_TEMP.
//
// All locks are taken in one order: the table first, then the producers
// sorted, each before anything is written; so no two actions, however many
// producers each names, can wait for each other.
// The name of a producer's lock, the same on every desk.
QString ProducerLockName(const QString& producer);
// The name of a table's lock, the same on every desk.
QString TableLockName(const QString& table);

// An import's or a deletion's locks: the table it writes, shared, then each
// of the producers whose data it writes.
void LockProducers(const ado::ConnectionPtr& connection, const QString& table, QStringList producers);

// The same for the price lists' tables and the producers of the given price
// lists (IdListino values, each as often as it comes).
void LockProducersOfPriceLists(const ado::ConnectionPtr& connection, std::vector<std::int64_t> idListini);

// A clear's lock: the table, exclusively.
void LockTableForClearing(const ado::ConnectionPtr& connection, const QString& table);
