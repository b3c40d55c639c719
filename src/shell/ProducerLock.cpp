#include "shell/ProducerLock.h"

#include "platform/ado/Recordset.h"

#include <QSet>

QString ProducerLockName(const QString& producer)
{
    return QStringLiteral("vukquira:produttore:") + producer;
}

void LockProducers(const ado::ConnectionPtr& connection, QStringList producers)
{
    producers.sort();
    producers.removeDuplicates();
    for (const QString& producer : producers)
        connection->LockForTransaction(ProducerLockName(producer));
}

void LockProducersOfPriceLists(const ado::ConnectionPtr& connection, const QVariantList& idListini)
{
    QSet<qint64> seen;
    QVariantList ids;
    for (const QVariant& id : idListini)
        if (!seen.contains(id.toLongLong())) {
            seen.insert(id.toLongLong());
            ids << id;
        }
    // SQLite's write lock already keeps writers apart: no producer to look up.
    if (ids.isEmpty() || !connection->IsPostgres())
        return;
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
    LockProducers(connection, producers);
}
