/*
 * Builds lock names from fixed prefixes and takes them on a connection for the rest of its
 * transaction: first the table's lock, then the producers' locks. Writers take the table lock
 * shared, and a clear takes it with no mode named. Producer lists are sorted and de-duplicated
 * before locking, so every caller takes them in the same order. The price-list variant reads the
 * producers from the headers of the given lists before locking them, and does nothing on a
 * connection that is not PostgreSQL.
 */
#include "shell/ProducerLock.h"

#include "platform/ado/Recordset.h"

#include <algorithm>

QString ProducerLockName(const QString& producer)
{
    return QStringLiteral("vukquira:produttore:") + producer;
}

QString TableLockName(const QString& table)
{
    return QStringLiteral("vukquira:tabella:") + table;
}

namespace {

void lockTableShared(const ado::ConnectionPtr& connection, const QString& table)
{
    connection->LockForTransaction(TableLockName(table), ado::Connection::LockMode::Shared);
}

// Sorting before removing duplicates gives one order for every caller: {"B","A","B"} and {"A","B"}
// both lock A, then B, and a repeated producer is locked once.
void lockSorted(const ado::ConnectionPtr& connection, QStringList producers)
{
    producers.sort();
    producers.removeDuplicates();
    for (const QString& producer : producers)
        connection->LockForTransaction(ProducerLockName(producer));
}

} // namespace

void LockProducers(const ado::ConnectionPtr& connection, const QString& table, QStringList producers)
{
    lockTableShared(connection, table);
    lockSorted(connection, std::move(producers));
}

void LockProducersOfPriceLists(const ado::ConnectionPtr& connection, std::vector<std::int64_t> idListini)
{
    // SQLite's write lock already keeps writers apart: no producer to look up.
    if (!connection->IsPostgres())
        return;
    // The table before the lookup, so that no clear empties it between the
    // two; taken also without lists, since the deletion removes emptied
    // headers whatever their producer.
    lockTableShared(connection, QStringLiteral("ARTICOLI_TEMP"));
    // Each id is kept once, so the IN list below names it a single time however often the caller
    // passed it.
    std::sort(idListini.begin(), idListini.end());
    idListini.erase(std::unique(idListini.begin(), idListini.end()), idListini.end());
    QVariantList ids;
    for (const std::int64_t id : idListini)
        ids << qlonglong(id);
    // With no ids, the shared table lock stays held and no lookup or producer lock follows.
    if (ids.isEmpty())
        return;
    // One placeholder per id, bound in order from ids: three ids give "IN (?,?,?)".
    QStringList marks;
    for (qsizetype i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    ado::Recordset rs;
    rs.ActiveConnection = connection;
    rs.Source = QStringLiteral("SELECT DISTINCT PRODUTTORE FROM ARTICOLI_TEMP_TES WHERE IdListino IN (%1)")
                    .arg(marks.join(u','));
    rs.Parameters = ids;
    rs.CursorType = ado::adOpenStatic;
    rs.Open();
    QStringList producers;
    for (const QVariantList& row : rs.Rows())
        producers << row.value(0).toString();
    rs.Close();
    // The producers found are locked the same way as in LockProducers, after the table lock
    // already taken above.
    lockSorted(connection, producers);
}

// This uses the same name as the writers' shared lock, so a clear and a writer on the same table
// wait for each other.
void LockTableForClearing(const ado::ConnectionPtr& connection, const QString& table)
{
    connection->LockForTransaction(TableLockName(table));
}
