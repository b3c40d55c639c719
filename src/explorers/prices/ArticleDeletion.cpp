#include "explorers/prices/ArticleDeletion.h"

#include "explorers/prices/ArticleDetail.h"
#include "platform/Failure.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "platform/grid/FlexGrid.h"
#include "shell/Globals.h"
#include "shell/ProducerLock.h"
#include "shell/Varie.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {


// Articles go in blocks of keys, one statement each: a server answers each
// statement over the network, so one per article would be slow.
constexpr qsizetype kKeysPerStatement = 100;

QString deleteArticlesSql(qsizetype keys)
{
    // The article numbers first, so that both engines find the rows by the key
    // column's index; then each article's whole key.
    QString sql = QStringLiteral("DELETE FROM ARTICOLI_TEMP WHERE ID IN (");
    for (qsizetype i = 0; i < keys; ++i)
        sql += i > 0 ? QStringLiteral(", ?") : QStringLiteral("?");
    sql += QStringLiteral(") AND (");
    for (qsizetype i = 0; i < keys; ++i) {
        if (i > 0)
            sql += QStringLiteral(" OR ");
        sql += QStringLiteral("(IdListino = ? AND ID = ? AND MARCHIO = ? AND PRODOTTO = ? AND EAN = ?)");
    }
    return sql + QLatin1Char(')');
}

// Each header is judged by its own IdListino, so a header that still has
// articles stays even when another one has the same list number and date.
const QString kDeleteEmptyHeaders = QStringLiteral(
    "DELETE FROM ARTICOLI_TEMP_TES WHERE NOT EXISTS "
    "(SELECT 1 FROM ARTICOLI_TEMP WHERE ARTICOLI_TEMP.IdListino = ARTICOLI_TEMP_TES.IdListino)");

// A tick is a number other than 0 once made a whole number, a half going to
// the even one ("0.5" is 0, "1.5" is 2), as the whole-number conversion does.
bool isTicked(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    return std::nearbyint(v) != 0;
}

} // namespace

QStringList ArticleDeletion::TickedKeys(const grid::FlexGrid& list)
{
    QStringList keys;
    if (list.Cols() != ArticleDeletion::ArticleColumns)
        return keys;
    for (int i = list.FixedRows(); i < list.Rows(); ++i) {
        if (!isTicked(list.TextMatrix(i, ArticleDeletion::TickColumn)))
            continue;
        const QVariant key = list.RowData(i);
        if (key.isNull() || key.toString().isEmpty())
            continue;
        keys << key.toString();
    }
    return keys;
}

ArticleDeletion::Outcome ArticleDeletion::Delete(const QStringList& keys)
{
    std::vector<ArticleKeyParts> parts;
    parts.reserve(std::size_t(keys.size()));
    for (const QString& key : keys) {
        auto k = ArticleKeyParts::Parse(key);
        if (!k)
            throw Failure(QStringLiteral("Chiave articolo non valida: \"%1\". Nessun dato eliminato.").arg(key));
        parts.push_back(std::move(*k));
    }

    OpenConnection(DbLocation());
    const ado::ConnectionPtr connection = DbConnection;
    Outcome outcome;
    ado::Transaction transaction(connection);
    QVariantList priceLists;
    for (const ArticleKeyParts& k : parts)
        priceLists << k.IdListino;
    LockProducersOfPriceLists(connection, priceLists);
    for (std::size_t first = 0; first < parts.size(); first += kKeysPerStatement) {
        const std::size_t count = std::min<std::size_t>(kKeysPerStatement, parts.size() - first);
        const QString sql = deleteArticlesSql(qsizetype(count));
        QVariantList values;
        values.reserve(qsizetype(count) * 6);
        for (std::size_t i = first; i < first + count; ++i)
            values << parts[i].ID;
        for (std::size_t i = first; i < first + count; ++i) {
            const ArticleKeyParts& k = parts[i];
            values << k.IdListino << k.ID << k.MARCHIO << k.PRODOTTO << k.EAN;
        }
        QSqlQuery& del = connection->cachedQuery(sql);
        ado::execBound(del, values, sql);
        outcome.articles += std::max(0, del.numRowsAffected());
    }
    outcome.headers = connection->Execute(kDeleteEmptyHeaders, {}, -1);
    transaction.Commit();
    return outcome;
}
