#include "explorers/pattern/RowDeletion.h"

#include "platform/Failure.h"
#include "platform/ado/Connection.h"

namespace {

// "1 riga selezionata", "2 righe selezionate": a count and the words that
// agree with it, in the same number.
QString counted(qint64 n, const char* one, const char* many)
{
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? one : many);
}

} // namespace

RowDeletion::RowDeletion(QString table, QStringList columns)
    : table_(std::move(table))
    , columns_(std::move(columns))
{
}

qint64 RowDeletion::DeleteTicked(ado::Connection& connection, const ado::KeyList& ticked) const
{
    const ado::KeyedDeleteTally tally = ado::DeleteByKeys(connection, table_, columns_, ticked);
    RequireTickedRowsDeleted(tally);
    return tally.deleted;
}

void RequireTickedRowsDeleted(const ado::KeyedDeleteTally& tally)
{
    if (tally.Exact())
        return;
    QStringList what;
    if (tally.overKeys > 0)
        what << counted(tally.overKeys, "riga selezionata corrisponde", "righe selezionate corrispondono") + " a "
                    + counted(tally.overRows, "riga", "righe") + " del database";
    if (tally.notFound > 0)
        what << counted(tally.notFound, "riga selezionata", "righe selezionate")
                    + QStringLiteral(" su %1 ").arg(tally.keys)
                    + QString::fromUtf8(tally.notFound == 1 ? "non è stata trovata nel database così come è mostrata "
                                                              "(modificata o eliminata nel frattempo)"
                                                            : "non sono state trovate nel database così come sono "
                                                              "mostrate (modificate o eliminate nel frattempo)");
    throw Failure(QStringLiteral("Eliminazione annullata: ") + what.join(QStringLiteral("; "))
                  + QString::fromUtf8(". Nessun dato è stato eliminato: aggiornare l'elenco e riprovare."));
}
