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
bool isTicked(QAnyStringView text)
{
    // What the buttons write, without a copy.
    if (text == QLatin1String("-1"))
        return true;
    if (text.isEmpty() || text == QLatin1String("0"))
        return false;
    const QString t = text.toString().trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    return std::nearbyint(v) != 0;
}

// The guarded columns, in the order of the key's values after ID and IdListino.
constexpr ArticleKey::NullColumn kGuards[] = {ArticleKey::NullMarchio, ArticleKey::NullProdotto,
                                              ArticleKey::NullDescrizione};

} // namespace

ArticleDeletion::Ticked::Ticked()
    : keys_({ado::KeyList::Kind::Number, ado::KeyList::Kind::Number, ado::KeyList::Kind::Text,
             ado::KeyList::Kind::Text, ado::KeyList::Kind::Text})
{
}

ArticleDeletion::Ticked::Ticked(std::initializer_list<TickedArticle> articles)
    : Ticked()
{
    for (const TickedArticle& a : articles)
        Add(a);
}

ArticleDeletion::Ticked::Ticked(const std::vector<TickedArticle>& articles)
    : Ticked()
{
    for (const TickedArticle& a : articles)
        Add(a);
}

void ArticleDeletion::Ticked::Add(const ArticleKey& key, QAnyStringView marchio, QAnyStringView prodotto,
                                  QAnyStringView descrizione)
{
    // A shown value as the deletion checks it: the cell's text, or Null when
    // the key says the column was Null.
    keys_.AddNumber(key.ID);
    keys_.AddNumber(key.IdListino);
    const QAnyStringView shown[] = {marchio, prodotto, descrizione};
    for (int i = 0; i < 3; ++i) {
        if (key.nullColumns & kGuards[i])
            keys_.AddNull();
        else
            keys_.AddText(shown[i]);
    }
    keys_.EndKey();
}

ArticleDeletion::TickedArticle ArticleDeletion::Ticked::operator[](std::size_t i) const
{
    TickedArticle a;
    a.key.ID = keys_.Number(i, 0);
    a.key.IdListino = keys_.Number(i, 1);
    QString* shown[] = {&a.MARCHIO, &a.PRODOTTO, &a.DESCRIZIONE};
    for (int g = 0; g < 3; ++g) {
        if (keys_.IsNull(i, 2 + g))
            a.key.nullColumns |= kGuards[g];
        else
            *shown[g] = QString::fromUtf8(keys_.Text(i, 2 + g));
    }
    return a;
}

ArticleDeletion::Ticked ArticleDeletion::TickedArticles(const grid::FlexGrid& list)
{
    Ticked ticked;
    if (list.Cols() != ArticleDeletion::ArticleColumns)
        return ticked;
    constexpr int shownColumns[] = {ArticleKey::MarchioColumn, ArticleKey::ProdottoColumn,
                                    ArticleKey::DescrizioneColumn};
    // Twice over the rows: first what the ticked rows need, so that the keys
    // are kept without growing (a million of them would otherwise be
    // copied as they grow), then the keys.
    std::size_t count = 0;
    qsizetype bytes[3] = {};
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            ticked.keys_.reserve(count);
            for (int g = 0; g < 3; ++g)
                ticked.keys_.reserveText(2 + g, bytes[g]);
        }
        for (int i = list.FixedRows(); i < list.Rows(); ++i) {
            if (!isTicked(list.TextView(i, ArticleDeletion::TickColumn)))
                continue;
            const std::optional<ArticleKey> key = ArticleKey::OfRow(list, i);
            if (!key)
                continue;
            if (pass == 1) {
                ticked.Add(*key, list.TextView(i, shownColumns[0]), list.TextView(i, shownColumns[1]),
                           list.TextView(i, shownColumns[2]));
                continue;
            }
            ++count;
            for (int g = 0; g < 3; ++g)
                bytes[g] += list.TextView(i, shownColumns[g]).size(); // plain ASCII, mostly
        }
    }
    return ticked;
}

ArticleDeletion::Outcome ArticleDeletion::Delete(const Ticked& ticked)
{
    const ado::KeyList& keys = ticked.Keys();
    OpenConnection(DbLocation());
    const ado::ConnectionPtr connection = DbConnection;
    Outcome outcome;
    ado::Transaction transaction(connection);
    // A price list's rows mostly stand together in the list: a run of them
    // names it once, not once per article (the lock takes each list once
    // however often it is named).
    std::vector<std::int64_t> priceLists;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (const std::int64_t id = keys.Number(i, 1); priceLists.empty() || priceLists.back() != id)
            priceLists.push_back(id);
    LockProducersOfPriceLists(connection, std::move(priceLists));
    // The article number first: both engines find the rows by its index. A
    // price list whose every article is ticked can go whole.
    const RowDeletion articles(QStringLiteral("ARTICOLI_TEMP"),
                               {QStringLiteral("ID"), QStringLiteral("IdListino"), QStringLiteral("MARCHIO"),
                                QStringLiteral("PRODOTTO"), QStringLiteral("DESCRIZIONE")},
                               1);
    outcome.articles = int(articles.DeleteTicked(*connection, keys));
    outcome.headers = connection->Execute(kDeleteEmptyHeaders, {}, -1);
    transaction.Commit();
    return outcome;
}
