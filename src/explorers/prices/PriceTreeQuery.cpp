/*
 * Reads the price-list explorer's tree from the database and builds the node texts and keys shown
 * in it. Each query goes through rowsOf, which opens the shared connection, reads every row into
 * memory and closes the recordset. Families are read into a hash keyed by IdListino as text.
 * WholeTree and PriceListsOf attach them to their price lists by that key, and FamiliesOf picks
 * one entry. The family view mode chosen at construction decides which family column and table
 * every family query uses.
 */
#include "explorers/prices/PriceTreeQuery.h"

#include "platform/ado/Recordset.h"
#include "shell/Globals.h"
#include "shell/Varie.h"

#include <QHash>

namespace prices {
namespace {

// Drops trailing spaces only, not tabs or other blanks: "AB  " gives "AB", and an all-space text
// gives an empty one.
QString rtrim(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}

// Runs one query on a freshly opened shared connection and hands back its rows.
std::vector<QVariantList> rowsOf(const QString& sql, const QVariantList& params = {})
{
    OpenConnection(DbLocation());
    ado::Recordset rs;
    rs.ActiveConnection = DbConnection;
    rs.Source = sql;
    rs.Parameters = params;
    rs.CursorType = ado::adOpenStatic;
    rs.LockType = ado::adLockPessimistic;
    rs.Open();
    // The rows are taken out before Close, so callers never work on the open recordset.
    std::vector<QVariantList> rows = rs.Rows();
    rs.Close();
    return rows;
}

// A Null value gives an empty string, as an empty value does, so the two cannot be told apart
// afterwards.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Values compared as the database holds them: a key for the same number read
// as integer or as text is the same.
QString idText(const QVariant& v)
{
    return text(v);
}

const QString kPriceListColumns = QStringLiteral(
    "SELECT ARTICOLI_TEMP_TES.IdListino, ARTICOLI_TEMP_TES.PRODUTTORE, ARTICOLI_TEMP_TES.N_LISTINO, "
    "ARTICOLI_TEMP_TES.DECORRENZA FROM ARTICOLI_TEMP_TES");

// Columns follow kPriceListColumns: IdListino, producer, number, date; IdListino stays a QVariant
// and the others become text.
PriceListNode priceListOf(const QVariantList& row)
{
    PriceListNode list;
    list.idListino = row.value(0);
    list.producer = text(row.value(1));
    list.number = text(row.value(2));
    list.date = text(row.value(3));
    return list;
}

} // namespace

// Example: a Null name with code "X1  " gives "X1 - X1"; name "Nome " with code "X1" gives "Nome -
// X1".
QString ProducerNodeText(const QVariant& name, const QString& code)
{
    const QString trimmedCode = rtrim(code);
    const QString shownName = name.isNull() ? trimmedCode : rtrim(name.toString());
    return shownName + QStringLiteral(" - ") + trimmedCode;
}

// Takes fixed positions without checking length: "abcdefgh" gives "gh/ef/abcd", and a
// four-character "abcd" gives "//abcd" because the mid calls run past the end.
QString DisplayDate(const QString& yyyymmdd)
{
    if (yyyymmdd.isEmpty())
        return {};
    return yyyymmdd.mid(6, 2) + u'/' + yyyymmdd.mid(4, 2) + u'/' + yyyymmdd.left(4);
}

QString PriceListNodeText(const QString& number, const QString& date)
{
    return QStringLiteral("Listino nr ") + number + QStringLiteral(" del ") + DisplayDate(date);
}

// Producer and date go in as stored, untrimmed, so the key for IdListino 7 and producer "X1 " is
// "7|X1 |" followed by the date.
QString PriceListNodeKey(const PriceListNode& list)
{
    return idText(list.idListino) + u'|' + list.producer + u'|' + list.date;
}

QString FamilyNodeKey(const QVariant& idListino, const QString& familyCode)
{
    return idText(idListino) + u'|' + familyCode;
}

PriceTreeQuery::PriceTreeQuery(std::int32_t familyViewMode)
    : familyViewMode_(familyViewMode)
{
}

QString PriceTreeQuery::familySelect(const QString& articlesWhere) const
{
    // Families are taken by code alone, one node per distinct code, brand and
    // description, ordered by description. The distinct pairs of price list
    // and family code are found first, so that the join meets a few thousand
    // pairs instead of every article.
    const QString table = familyViewMode_ == 1 ? QStringLiteral("FAM_STATISTICHE") : QStringLiteral("FAM_SCONTI");
    // %1 is both the article column and the family table, so mode 1 reads
    // ARTICOLI_TEMP.FAM_STATISTICHE and joins table FAM_STATISTICHE; articlesWhere must be empty
    // or start with a space, as the callers' " WHERE ..." texts do.
    return QStringLiteral("SELECT d.IdListino, d.FAM, f.MARCA_PRODUTTORE, f.DESCRIZIONE FROM "
                          "(SELECT DISTINCT ARTICOLI_TEMP.IdListino AS IdListino, ARTICOLI_TEMP.%1 AS FAM "
                          "FROM ARTICOLI_TEMP%2) d "
                          "INNER JOIN %1 f ON d.FAM = f.CODICE "
                          "GROUP BY d.IdListino, d.FAM, f.MARCA_PRODUTTORE, f.DESCRIZIONE "
                          "ORDER BY d.IdListino, f.DESCRIZIONE, d.FAM, f.MARCA_PRODUTTORE")
        .arg(table, articlesWhere);
}

std::vector<ProducerNode> PriceTreeQuery::WholeTree() const
{
    std::vector<ProducerNode> producers;
    const auto producerRows = rowsOf(QStringLiteral(
        "SELECT DISTINCT ARTICOLI_TEMP_TES.PRODUTTORE, PRODUTTORI.DESC_PRODUTTORE FROM ARTICOLI_TEMP_TES "
        "LEFT JOIN PRODUTTORI ON ARTICOLI_TEMP_TES.PRODUTTORE = PRODUTTORI.PRODUTTORE "
        "ORDER BY ARTICOLI_TEMP_TES.PRODUTTORE, PRODUTTORI.DESC_PRODUTTORE"));
    // With no producers the work ends here, before the price-list and family queries run.
    if (producerRows.empty())
        return producers;

    // Families of every price list in one query, with no condition.
    const QHash<QString, std::vector<FamilyNode>> familiesByList = familiesByPriceList();

    // Price lists are grouped by the producer text as stored, the same
    // ARTICOLI_TEMP_TES.PRODUTTORE text that becomes ProducerNode::code below.
    QHash<QString, std::vector<PriceListNode>> listsByProducer;
    for (const QVariantList& row :
         rowsOf(kPriceListColumns + QStringLiteral(" ORDER BY ARTICOLI_TEMP_TES.PRODUTTORE, ARTICOLI_TEMP_TES.IdListino"))) {
        PriceListNode list = priceListOf(row);
        // A list with no articles gets an empty vector from QHash::value.
        list.families = familiesByList.value(idText(list.idListino));
        listsByProducer[list.producer].push_back(std::move(list));
    }

    producers.reserve(producerRows.size());
    for (const QVariantList& row : producerRows) {
        ProducerNode p;
        p.code = text(row.value(0));
        p.name = row.value(1);
        // The same holds for a code with no price lists; DISTINCT keeps one node per code and name
        // pair, so a code with two PRODUTTORI names appears twice.
        p.priceLists = listsByProducer.value(p.code);
        producers.push_back(std::move(p));
    }
    return producers;
}

std::vector<PriceListNode> PriceTreeQuery::PriceListsOf(const QString& producerCode) const
{
    // The families of all the producer's price lists in one statement, not
    // one per price list.
    const QHash<QString, std::vector<FamilyNode>> familiesByList = familiesByPriceList(
        QStringLiteral(" WHERE ARTICOLI_TEMP.IdListino IN (SELECT ARTICOLI_TEMP_TES.IdListino FROM ARTICOLI_TEMP_TES "
                       "WHERE ARTICOLI_TEMP_TES.PRODUTTORE = ?)"),
        {producerCode});
    std::vector<PriceListNode> lists;
    // The producer code is passed as a parameter to both queries, so its value is never pasted
    // into the SQL.
    for (const QVariantList& row :
         rowsOf(kPriceListColumns + QStringLiteral(" WHERE ARTICOLI_TEMP_TES.PRODUTTORE = ? ORDER BY ARTICOLI_TEMP_TES.IdListino"),
                {producerCode})) {
        PriceListNode list = priceListOf(row);
        list.families = familiesByList.value(idText(list.idListino));
        lists.push_back(std::move(list));
    }
    return lists;
}

std::vector<FamilyNode> PriceTreeQuery::FamiliesOf(const QVariant& idListino) const
{
    // The query is limited to this list, and its entry is then taken by the same text key; a list
    // with no families gives an empty vector.
    return familiesByPriceList(QStringLiteral(" WHERE ARTICOLI_TEMP.IdListino = ?"), {idListino}).value(idText(idListino));
}

QHash<QString, std::vector<FamilyNode>> PriceTreeQuery::familiesByPriceList(const QString& articlesWhere,
                                                                          const QVariantList& values) const
{
    QHash<QString, std::vector<FamilyNode>> families;
    for (const QVariantList& row : rowsOf(familySelect(articlesWhere), values))
        families[idText(row.value(0))].push_back({text(row.value(1)), text(row.value(3))});
    return families;
}

} // namespace prices
