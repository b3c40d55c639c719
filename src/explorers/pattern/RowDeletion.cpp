/*
 * Deletes the ticked rows of one table through ado::DeleteByKeys, with the table, the columns and
 * the group column fixed at construction. It then checks the returned tally and throws a Failure
 * in Italian when the tally is not exact. The throw comes after the statements have run, so
 * undoing them rests on the caller's transaction.
 */
#include "explorers/pattern/RowDeletion.h"

#include "platform/Counted.h"
#include "platform/Failure.h"
#include "platform/ado/Connection.h"

RowDeletion::RowDeletion(QString table, QStringList columns, int groupColumn)
    : table_(std::move(table))
    , columns_(std::move(columns))
    , groupColumn_(groupColumn)
{
}

qint64 RowDeletion::DeleteTicked(ado::Connection& connection, const ado::KeyList& ticked) const
{
    // The tally counts the keys given, the keys that matched too many rows (and those rows), and
    // the keys that found no row.
    const ado::KeyedDeleteTally tally = ado::DeleteByKeys(connection, table_, columns_, ticked, groupColumn_);
    // Checked before the count is returned, so a caller never receives a count from a deletion
    // that did not match the ticks.
    RequireTickedRowsDeleted(tally);
    return tally.deleted;
}

void RequireTickedRowsDeleted(const ado::KeyedDeleteTally& tally)
{
    if (tally.Exact())
        return;
    // Both causes can appear in one message, joined by "; ", each with its singular or plural
    // wording chosen by Counted.
    QStringList what;
    if (tally.overKeys > 0)
        what << Counted(tally.overKeys, "riga selezionata corrisponde", "righe selezionate corrispondono") + " a "
                    + Counted(tally.overRows, "riga", "righe") + " del database";
    if (tally.notFound > 0)
        what << Counted(tally.notFound, "riga selezionata", "righe selezionate")
                    + QStringLiteral(" su %1 ").arg(tally.keys)
                    + QString::fromUtf8(tally.notFound == 1 ? "non è stata trovata nel database così come è mostrata "
                                                              "(modificata o eliminata nel frattempo)"
                                                            : "non sono state trovate nel database così come sono "
                                                              "mostrate (modificate o eliminate nel frattempo)");
    throw Failure(QStringLiteral("Eliminazione annullata: ") + what.join(QStringLiteral("; "))
                  + QString::fromUtf8(". Nessun dato è stato eliminato: aggiornare l'elenco e riprovare."));
}
