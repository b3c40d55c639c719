#include "explorers/prices/ArticleDeletion.h"

#include "explorers/prices/ArticleDetail.h"
#include "platform/Failure.h"
#include "platform/ado/Connection.h"
#include "platform/grid/FlexGrid.h"
#include "shell/Globals.h"
#include "shell/Varie.h"

#include <QSqlQuery>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kArticleColumns = 9;
constexpr int kTickColumn = 8;

const QString kDeleteArticle = QStringLiteral(
    "DELETE FROM ARTICOLI_TEMP WHERE IdListino = ? AND ID = ? AND MARCHIO = ? AND PRODOTTO = ? AND EAN = ?");

// Each header is judged by its own IdListino, so a header that still has
// articles stays even when another one has the same list number and date.
const QString kDeleteEmptyHeaders = QStringLiteral(
    "DELETE FROM ARTICOLI_TEMP_TES WHERE NOT EXISTS "
    "(SELECT 1 FROM ARTICOLI_TEMP WHERE ARTICOLI_TEMP.IdListino = ARTICOLI_TEMP_TES.IdListino)");

// A tick is a number other than 0 once rounded to a whole number.
bool isTicked(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    return std::llround(v) != 0;
}

// Rolls the deletion back unless it was committed.
class DeletionTransaction
{
public:
    explicit DeletionTransaction(ado::ConnectionPtr connection)
        : connection_(std::move(connection))
    {
        connection_->BeginTrans();
    }
    void Commit()
    {
        connection_->CommitTrans();
        committed_ = true;
    }
    ~DeletionTransaction()
    {
        if (committed_)
            return;
        try {
            connection_->RollbackTrans();
        } catch (...) {
        }
    }

private:
    ado::ConnectionPtr connection_;
    bool committed_ = false;
};

} // namespace

QStringList ArticleDeletion::TickedKeys(const grid::FlexGrid& list)
{
    QStringList keys;
    if (list.Cols() != kArticleColumns)
        return keys;
    for (int i = list.FixedRows(); i < list.Rows(); ++i) {
        if (!isTicked(list.TextMatrix(i, kTickColumn)))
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
    DeletionTransaction transaction(connection);
    if (!parts.empty()) {
        QSqlQuery& del = connection->cachedQuery(kDeleteArticle);
        for (const ArticleKeyParts& k : parts) {
            ado::execBound(del, {k.IdListino, k.ID, k.MARCHIO, k.PRODOTTO, k.EAN}, kDeleteArticle);
            outcome.articles += std::max(0, del.numRowsAffected());
        }
    }
    outcome.headers = connection->Execute(kDeleteEmptyHeaders, {}, -1);
    transaction.Commit();
    return outcome;
}
