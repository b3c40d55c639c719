/*
 * Builds and runs the explorer's list queries with every value bound. All article queries share
 * one select and one order and differ only in their WHERE, so each result has the nine shown
 * columns followed by the three key columns. Article queries go through open(), which records the
 * statement and values for lastStatement and lastValues. The header and existence queries open
 * their own recordsets, so they are never recorded. Each public query opens the connection before
 * it runs.
 */
#include "explorers/prices/ArticleListQuery.h"

#include "explorers/prices/PriceTreeQuery.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ado/SearchPattern.h"
#include "shell/Globals.h"
#include "shell/Varie.h"

namespace prices {
namespace {

// The nine columns of the article list and what the row's key needs (the
// article's price list and number, and which shown columns are Null, as
// ArticleKey's bits), over the join of the articles with their price-list
// headers.
const QString kArticleSelect = QStringLiteral(
    "SELECT ARTICOLI_TEMP.MARCHIO, ARTICOLI_TEMP_TES.PRODUTTORE, ARTICOLI_TEMP.PRODOTTO, "
    "ARTICOLI_TEMP.DESCRIZIONE, ARTICOLI_TEMP.PREZZO_PUBBLICO, ARTICOLI_TEMP.PREZZO_GROSSISTA, "
    "ARTICOLI_TEMP.UNITA_MIS, ARTICOLI_TEMP.QTY_CARTONE, false AS elimina, "
    "ARTICOLI_TEMP.IdListino, ARTICOLI_TEMP.ID, "
    "CASE WHEN ARTICOLI_TEMP.MARCHIO IS NULL THEN 1 ELSE 0 END + "
    "CASE WHEN ARTICOLI_TEMP.PRODOTTO IS NULL THEN 2 ELSE 0 END + "
    "CASE WHEN ARTICOLI_TEMP.DESCRIZIONE IS NULL THEN 4 ELSE 0 END AS nulli "
    "FROM ARTICOLI_TEMP INNER JOIN ARTICOLI_TEMP_TES ON ARTICOLI_TEMP_TES.IdListino = ARTICOLI_TEMP.IdListino ");

// One order for every article list: the order of loading.
const QString kArticleOrder = QStringLiteral(" ORDER BY ARTICOLI_TEMP.ID");

// A Null cell becomes an empty QString, so a missing value shows as a blank cell.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

ArticleKey ArticleListQuery::KeyOfFields(const ado::FieldView* fields, int count)
{
    // Reads key column i. A column past count gives 0. An integer field is taken as it is. Any
    // other kind goes through its QVariant, so the text "12" gives 12 and a text that is not a
    // number gives 0.
    const auto number = [&](int i) -> qint64 {
        if (i >= count)
            return 0;
        const ado::FieldView& f = fields[i];
        if (f.kind == ado::FieldView::Kind::Integer)
            return f.integer;
        return f.toVariant().toLongLong();
    };
    ArticleKey key;
    key.IdListino = number(0);
    key.ID = number(1);
    // The select sums 1, 2 and 4, so the value never exceeds 7 and fits the byte. For example, a
    // Null MARCHIO and DESCRIZIONE give 1 + 4 = 5.
    key.nullColumns = std::uint8_t(number(2));
    return key;
}

ArticleListQuery::ArticleListQuery(std::int32_t familyViewMode)
    : familyViewMode_(familyViewMode)
{
}

QString ArticleListQuery::familyColumn() const
{
    // Only mode 1 picks the statistical family column; 0 and every other value use the discount
    // family.
    return familyViewMode_ == 1 ? QStringLiteral("ARTICOLI_TEMP.FAM_STATISTICHE") : QStringLiteral("ARTICOLI_TEMP.FAM_SCONTI");
}

ado::RecordsetPtr ArticleListQuery::open(const QString& sql, const QVariantList& values) const
{
    // The statement and values are recorded before Open, so a statement that fails is still the
    // last one reported. The members are mutable, which lets a const query record them.
    lastSql_ = sql;
    lastValues_ = values;
    auto rs = std::make_shared<ado::Recordset>();
    rs->ActiveConnection = DbConnection;
    rs->Source = sql;
    rs->Parameters = values;
    rs->CursorType = ado::adOpenStatic;
    rs->LockType = ado::adLockPessimistic;
    rs->Open();
    return rs;
}

std::vector<QStringList> ArticleListQuery::HeaderRows(const QString& producerCode) const
{
    OpenConnection(DbLocation());
    ado::Recordset rs;
    rs.ActiveConnection = DbConnection;
    rs.Source = QStringLiteral(
        "SELECT PRODUTTORE, DESCRIZIONE, N_LISTINO, DECORRENZA, ULTIMA_VARIAZIONE, VERSIONE "
        "FROM ARTICOLI_TEMP_TES WHERE PRODUTTORE = ? ORDER BY IdListino");
    rs.Parameters = {producerCode};
    rs.CursorType = ado::adOpenStatic;
    rs.LockType = ado::adLockPessimistic;
    rs.Open();
    std::vector<QStringList> rows;
    // The reserve uses the row count the static cursor reports.
    rows.reserve(size_t(rs.RecordCount()));
    for (const QVariantList& r : rs.Rows())
        rows.push_back({text(r.value(0)), text(r.value(1)), text(r.value(2)), DisplayDate(text(r.value(3))),
                        DisplayDate(text(r.value(4))), text(r.value(5))});
    rs.Close();
    return rows;
}

QString ArticleListQuery::nodeArticlesStatement(const std::optional<QString>& familyCode) const
{
    // kArticleSelect ends with a blank, so WHERE can follow it directly.
    QString sql = kArticleSelect + QStringLiteral("WHERE ARTICOLI_TEMP.IdListino = ?");
    // The family condition is added here and its value in nodeArticlesValues under the same test.
    // This keeps placeholders and values in step: IdListino first, then the family code.
    if (familyCode)
        sql += QStringLiteral(" AND ") + familyColumn() + QStringLiteral(" = ?");
    return sql + kArticleOrder;
}

QVariantList ArticleListQuery::nodeArticlesValues(const QVariant& idListino, const std::optional<QString>& familyCode)
{
    QVariantList values{idListino};
    if (familyCode)
        values << *familyCode;
    return values;
}

ado::RecordsetPtr ArticleListQuery::NodeArticles(const QVariant& idListino, const std::optional<QString>& familyCode) const
{
    OpenConnection(DbLocation());
    return open(nodeArticlesStatement(familyCode), nodeArticlesValues(idListino, familyCode));
}

bool ArticleListQuery::PriceListExists(const QVariant& idListino) const
{
    OpenConnection(DbLocation());
    ado::Recordset rs;
    rs.ActiveConnection = DbConnection;
    rs.Source = QStringLiteral("SELECT IdListino FROM ARTICOLI_TEMP_TES WHERE IdListino = ?");
    rs.Parameters = {idListino};
    rs.CursorType = ado::adOpenStatic;
    rs.Open();
    // Only whether any row comes back matters. The lock type is left at the recordset's default.
    const bool exists = !rs.Rows().empty();
    rs.Close();
    return exists;
}

ado::RecordsetPtr ArticleListQuery::Search(const QString& typed, const SearchScope& scope) const
{
    OpenConnection(DbLocation());
    // The dialect decides what SQL and bound value each match produces for the connected database
    // kind.
    const ado::search::Dialect dialect = ado::search::dialectOf(*DbConnection);
    const auto description = ado::search::matches(dialect, QStringLiteral("ARTICOLI_TEMP.DESCRIZIONE"), typed);
    const auto product = ado::search::matches(dialect, QStringLiteral("ARTICOLI_TEMP.PRODOTTO"), typed);
    // The parentheses group the OR, so the scope conditions added below apply to both matches.
    // Without them, "A OR B AND C" would apply C to B alone.
    QString sql = kArticleSelect + QStringLiteral("WHERE (") + description.sql + QStringLiteral(" OR ") + product.sql + u')';
    QVariantList values{description.value, product.value};
    // PriceList and Family both restrict by price list, and Family also restricts by family code.
    // The values then run description, product, IdListino, family code, the same order as the
    // placeholders.
    if (scope.kind != SearchScope::Kind::AllArticles) {
        sql += QStringLiteral(" AND (ARTICOLI_TEMP.IdListino = ?)");
        values << scope.idListino;
    }
    if (scope.kind == SearchScope::Kind::Family) {
        sql += QStringLiteral(" AND (") + familyColumn() + QStringLiteral(" = ?)");
        values << scope.familyCode;
    }
    return open(sql + kArticleOrder, values);
}

} // namespace prices
