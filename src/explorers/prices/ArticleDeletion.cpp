#include "explorers/prices/ArticleDeletion.h"

#include "explorers/pattern/RowDeletion.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "platform/grid/FlexGrid.h"
#include "shell/Globals.h"
#include "shell/ProducerLock.h"
#include "shell/Varie.h"

#include <cmath>

namespace {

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

// A shown value as the deletion checks it: the cell's text, or Null when the
// key says the column was Null.
QVariant guard(const QString& shown, const ArticleKey& key, ArticleKey::NullColumn column)
{
    return (key.nullColumns & column) ? QVariant() : QVariant(shown);
}

} // namespace

std::vector<ArticleDeletion::TickedArticle> ArticleDeletion::TickedArticles(const grid::FlexGrid& list)
{
    std::vector<TickedArticle> ticked;
    if (list.Cols() != ArticleDeletion::ArticleColumns)
        return ticked;
    for (int i = list.FixedRows(); i < list.Rows(); ++i) {
        if (!isTicked(list.TextMatrix(i, ArticleDeletion::TickColumn)))
            continue;
        const std::optional<ArticleKey> key = ArticleKey::OfRow(list, i);
        if (!key)
            continue;
        ticked.push_back({*key, list.TextMatrix(i, ArticleKey::MarchioColumn),
                          list.TextMatrix(i, ArticleKey::ProdottoColumn),
                          list.TextMatrix(i, ArticleKey::DescrizioneColumn)});
    }
    return ticked;
}

ArticleDeletion::Outcome ArticleDeletion::Delete(const std::vector<TickedArticle>& ticked)
{
    std::vector<QVariantList> keys;
    keys.reserve(ticked.size());
    for (const TickedArticle& a : ticked)
        keys.push_back({a.key.ID, a.key.IdListino, guard(a.MARCHIO, a.key, ArticleKey::NullMarchio),
                        guard(a.PRODOTTO, a.key, ArticleKey::NullProdotto),
                        guard(a.DESCRIZIONE, a.key, ArticleKey::NullDescrizione)});

    OpenConnection(DbLocation());
    const ado::ConnectionPtr connection = DbConnection;
    Outcome outcome;
    ado::Transaction transaction(connection);
    QVariantList priceLists;
    for (const TickedArticle& a : ticked)
        priceLists << a.key.IdListino;
    LockProducersOfPriceLists(connection, priceLists);
    // The article number first: both engines find the rows by its index.
    const RowDeletion articles(QStringLiteral("ARTICOLI_TEMP"),
                               {QStringLiteral("ID"), QStringLiteral("IdListino"), QStringLiteral("MARCHIO"),
                                QStringLiteral("PRODOTTO"), QStringLiteral("DESCRIZIONE")});
    outcome.articles = articles.Delete(*connection, keys);
    RequireTickedRowsDeleted(qsizetype(ticked.size()), outcome.articles);
    outcome.headers = connection->Execute(kDeleteEmptyHeaders, {}, -1);
    transaction.Commit();
    return outcome;
}
