#include "import/ImportLookups.h"

#include "shell/Globals.h"
#include "shell/Varie.h"

#include <QSet>

#include <algorithm>

namespace {

// Opens LookupRecordset on a fresh connection with the statement and values.
void openLookup(const QString& sql, const QVariantList& values)
{
    OpenConnection(DbLocation());
    LookupRecordset = std::make_shared<ado::Recordset>();
    LookupRecordset->ActiveConnection = DbConnection;
    LookupRecordset->Source = sql;
    LookupRecordset->Parameters = values;
    LookupRecordset->CursorType = ado::adOpenStatic;
    LookupRecordset->LockType = ado::adLockPessimistic;
    LookupRecordset->Open();
}

// The rows of a look-up, each value a text; a row with a Null in it is left
// out, as no value compares equal to a Null.
std::vector<QStringList> lookupRows(const QString& sql, const QVariantList& values)
{
    openLookup(sql, values);
    std::vector<QStringList> rows;
    for (const QVariantList& r : LookupRecordset->Rows()) {
        QStringList texts;
        for (const QVariant& v : r) {
            if (v.isNull())
                break;
            texts << v.toString();
        }
        if (texts.size() == r.size())
            rows.push_back(texts);
    }
    LookupRecordset->Close();
    return rows;
}

// Producer codes in one statement: up to this many as bound values of an IN
// list (well within what either engine binds); a folder of more producers is
// answered from the whole table, still in one statement.
constexpr int kCodesInOneList = 1024;

// " WHERE column IN (?, ...)" for the distinct codes, with its values; nothing
// when there are too many to list. The list is padded to a power of two by
// repeating a code, so that the statements prepared and kept for reuse are
// a few, whatever the folders listed.
QString whereProducerIn(const QString& column, const QStringList& producers, QVariantList& values)
{
    const QStringList codes = QSet<QString>(producers.begin(), producers.end()).values();
    if (codes.size() > kCodesInOneList)
        return QString();
    if (codes.isEmpty())
        return QStringLiteral(" WHERE 1 = 0");
    qsizetype marksWanted = 1;
    while (marksWanted < codes.size())
        marksWanted *= 2;
    QStringList marks;
    for (qsizetype i = 0; i < marksWanted; ++i) {
        values << codes.at(std::min(i, codes.size() - 1));
        marks << QStringLiteral("?");
    }
    return QStringLiteral(" WHERE ") + column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
}

QString familyTable(std::int16_t index)
{
    return index == 1 ? QStringLiteral("FAM_STATISTICHE") : QStringLiteral("FAM_SCONTI");
}

// A column of PRODUTTORI for each producer: a producer listed twice may have
// its value on one row only, so the least value that is not Null.
std::map<QString, QString> producerValues(const QString& column, const QStringList& producers)
{
    QVariantList values;
    const QString where = whereProducerIn(QStringLiteral("PRODUTTORI.PRODUTTORE"), producers, values);
    std::map<QString, QString> found;
    for (const QStringList& r : lookupRows(QStringLiteral("SELECT PRODUTTORI.PRODUTTORE, MIN(PRODUTTORI.") + column
                                               + QStringLiteral(") FROM PRODUTTORI") + where
                                               + QStringLiteral(" GROUP BY PRODUTTORI.PRODUTTORE"),
                                           values))
        found.emplace(r[0], r[1]);
    return found;
}

// The producers that have a row in the family table of the index.
std::set<QString> producersWithFamilies(std::int16_t index, const QStringList& producers)
{
    const QString table = familyTable(index);
    QVariantList values;
    const QString where = whereProducerIn(table + QStringLiteral(".SIGLA_PRODUTTORE"), producers, values);
    std::set<QString> found;
    for (const QStringList& r : lookupRows(
             QStringLiteral("SELECT DISTINCT ") + table + QStringLiteral(".SIGLA_PRODUTTORE FROM ") + table + where, values))
        found.insert(r[0]);
    return found;
}

// The loaded price-list headers of the producers: producer, VAT, number, date.
std::set<std::tuple<QString, QString, QString, QString>> loadedPriceLists(const QStringList& producers)
{
    QVariantList values;
    const QString where = whereProducerIn(QStringLiteral("ARTICOLI_TEMP_TES.PRODUTTORE"), producers, values);
    std::set<std::tuple<QString, QString, QString, QString>> found;
    for (const QStringList& r : lookupRows(QStringLiteral("SELECT ARTICOLI_TEMP_TES.PRODUTTORE, ARTICOLI_TEMP_TES.P_IVA, "
                                                          "ARTICOLI_TEMP_TES.N_LISTINO, ARTICOLI_TEMP_TES.DECORRENZA "
                                                          "FROM ARTICOLI_TEMP_TES")
                                               + where,
                                           values))
        found.emplace(r[0], r[1], r[2], r[3]);
    return found;
}

QString answer(bool yes)
{
    return yes ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString IsFamilyLoaded(const QString& producer, std::int16_t index)
{
    return answer(producersWithFamilies(index, {producer}).count(producer) > 0);
}

QString GetProducerDescription(const QString& producer)
{
    const auto names = producerValues(QStringLiteral("DESC_PRODUTTORE"), {producer});
    return names.empty() ? QString() : names.begin()->second;
}

QString GetProducerDecorrenza(const QString& producer)
{
    const auto dates = producerValues(QStringLiteral("DECORRENZA"), {producer});
    return dates.empty() ? QString() : dates.begin()->second;
}

QString IsPriceListLoaded(const QString& producer, const QString& number, const QString& effectiveDate,
                          const QString& vat)
{
    return answer(loadedPriceLists({producer}).count({producer, vat, number, effectiveDate}) > 0);
}

FolderLookups::FolderLookups(std::int16_t kind, const QStringList& producers)
    : names_(producerValues(QStringLiteral("DESC_PRODUTTORE"), producers))
{
    if (kind == 2)
        priceLists_ = loadedPriceLists(producers);
    else
        withFamilies_ = producersWithFamilies(kind, producers);
}

QString FolderLookups::ProducerDescription(const QString& producer) const
{
    const auto it = names_.find(producer);
    return it == names_.end() ? QString() : it->second;
}

bool FolderLookups::FamilyLoaded(const QString& producer) const
{
    return withFamilies_.count(producer) > 0;
}

bool FolderLookups::PriceListLoaded(const QString& producer, const QString& number, const QString& effectiveDate,
                                    const QString& vat) const
{
    return priceLists_.count({producer, vat, number, effectiveDate}) > 0;
}
