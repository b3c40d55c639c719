#include "explorers/pattern/RowDeletion.h"

#include "platform/Failure.h"
#include "platform/ado/Connection.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// Keys per statement: short enough for SQLite's oldest limit on bound values
// (999) with several columns per key.
constexpr std::size_t kKeysPerStatement = 100;

} // namespace

RowDeletion::RowDeletion(QString table, QStringList columns)
    : table_(std::move(table))
    , columns_(std::move(columns))
{
}

QString RowDeletion::statement(const std::vector<QVariantList>& keys, std::size_t first, std::size_t count,
                               QVariantList& values) const
{
    const QString& lookup = columns_.front();
    QStringList marks;
    bool nullLookup = false;
    for (std::size_t i = first; i < first + count; ++i) {
        const QVariant& v = keys[i].value(0);
        if (v.isNull()) {
            nullLookup = true;
        } else {
            marks << QStringLiteral("?");
            values << v;
        }
    }
    QString narrow;
    if (!marks.isEmpty())
        narrow = lookup + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
    if (nullLookup)
        narrow = narrow.isEmpty() ? lookup + QStringLiteral(" IS NULL")
                                  : u'(' + narrow + QStringLiteral(" OR ") + lookup + QStringLiteral(" IS NULL)");

    // Only the first column is left for the database to look each key up by:
    // the others are compared as text. Without statistics (SQLite keeps none,
    // PostgreSQL has none yet for rows just loaded) either engine would as
    // gladly look a family up by its producer's index, which holds every
    // family of the producer, and the deletion would grow with the square of
    // the families.
    QStringList terms;
    for (std::size_t i = first; i < first + count; ++i) {
        QStringList tests;
        for (qsizetype c = 0; c < columns_.size(); ++c) {
            const QVariant v = keys[i].value(c);
            const QString column = c == 0 ? columns_[c] : u'(' + columns_[c] + QStringLiteral(" || '')");
            if (v.isNull()) {
                tests << column + QStringLiteral(" IS NULL");
            } else {
                tests << column + QStringLiteral(" = ?");
                values << (c == 0 ? v : QVariant(v.toString()));
            }
        }
        terms << u'(' + tests.join(QStringLiteral(" AND ")) + u')';
    }
    return QStringLiteral("DELETE FROM ") + table_ + QStringLiteral(" WHERE ") + narrow + QStringLiteral(" AND (")
           + terms.join(QStringLiteral(" OR ")) + u')';
}

int RowDeletion::Delete(ado::Connection& connection, const std::vector<QVariantList>& keys) const
{
    int deleted = 0;
    for (std::size_t first = 0; first < keys.size(); first += kKeysPerStatement) {
        const std::size_t count = std::min(kKeysPerStatement, keys.size() - first);
        QVariantList values;
        const QString sql = statement(keys, first, count, values);
        const bool anyNull = std::any_of(keys.begin() + qsizetype(first), keys.begin() + qsizetype(first + count),
                                         [this](const QVariantList& key) {
                                             for (qsizetype c = 0; c < columns_.size(); ++c)
                                                 if (key.value(c).isNull())
                                                     return true;
                                             return false;
                                         });
        if (anyNull) {
            // Rare shapes are not worth keeping prepared.
            deleted += std::max(0, connection.Execute(sql, values));
        } else {
            QSqlQuery& query = connection.cachedQuery(sql);
            ado::execBound(query, values, sql);
            deleted += std::max(0, query.numRowsAffected());
        }
    }
    return deleted;
}

void RequireTickedRowsDeleted(qsizetype ticked, qsizetype deleted)
{
    if (deleted == ticked)
        return;
    const QString undone = QString::fromUtf8("Nessun dato è stato eliminato: aggiornare l'elenco e riprovare.");
    if (deleted > ticked)
        throw Failure(QString::fromUtf8("Eliminazione annullata: le %1 righe selezionate corrispondono a %2 righe del "
                                        "database. ")
                          .arg(ticked)
                          .arg(deleted)
                      + undone);
    const qsizetype missing = ticked - deleted;
    const QString what = missing == 1
                             ? QString::fromUtf8("1 riga selezionata su %1 non è stata trovata nel database così "
                                                 "come è mostrata (modificata o eliminata nel frattempo).")
                                   .arg(ticked)
                             : QString::fromUtf8("%1 righe selezionate su %2 non sono state trovate nel database così "
                                                 "come sono mostrate (modificate o eliminate nel frattempo).")
                                   .arg(missing)
                                   .arg(ticked);
    throw Failure(QStringLiteral("Eliminazione annullata: ") + what + u' ' + undone);
}
