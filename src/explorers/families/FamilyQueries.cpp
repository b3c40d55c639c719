#include "explorers/families/FamilyQueries.h"

#include "explorers/pattern/RowDeletion.h"
#include "platform/ado/Error.h"
#include "platform/ado/Transaction.h"
#include "platform/grid/FlexGrid.h"
#include "shell/Globals.h"
#include "shell/ProducerLock.h"
#include "shell/Varie.h"

#include <set>

namespace families {
namespace {

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Runs a query into DbRecordset on a fresh connection, as every query of the
// windows does.
void openQuery(const QString& sql, const QVariantList& values = {})
{
    OpenConnection(DbLocation());
    NewRecordset(DbRecordset, sql);
    DbRecordset->Parameters = values;
    DbRecordset->Open();
}

// Whether table, read without a row, answers with no column of that name.
bool lacksColumn(const QString& table, const QString& column)
{
    try {
        openQuery(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
        const bool found = DbRecordset->FieldNames().contains(column, Qt::CaseInsensitive);
        DbRecordset->Close();
        return !found;
    } catch (const ado::Error&) {
        return false;
    }
}

} // namespace

std::vector<ProducerEntry> FamilyQueries::Producers() const
{
    const QString& t = table_;
    openQuery(QStringLiteral("SELECT %1.SIGLA_PRODUTTORE, PRODUTTORI.DESC_PRODUTTORE "
                             "FROM %1 LEFT JOIN PRODUTTORI ON %1.SIGLA_PRODUTTORE = PRODUTTORI.PRODUTTORE "
                             "GROUP BY %1.SIGLA_PRODUTTORE, PRODUTTORI.DESC_PRODUTTORE "
                             "ORDER BY %1.SIGLA_PRODUTTORE")
                  .arg(t));
    std::vector<ProducerEntry> out;
    const auto& rows = DbRecordset->Rows();
    out.reserve(rows.size());
    for (const QVariantList& r : rows)
        out.push_back({text(r.value(0)), r.value(1)});
    return out;
}

std::vector<FamilyEntry> FamilyQueries::Families(const QString& producer) const
{
    openQuery(QStringLiteral("SELECT SIGLA_PRODUTTORE, MARCA_PRODUTTORE, CODICE, DESCRIZIONE FROM %1 "
                             "WHERE %1.SIGLA_PRODUTTORE = ?")
                  .arg(table_),
              {producer});
    std::vector<FamilyEntry> out;
    const auto& rows = DbRecordset->Rows();
    out.reserve(rows.size());
    for (const QVariantList& r : rows)
        out.push_back({{r.value(0), r.value(1), r.value(2)}, r.value(3)});
    DbRecordset->Close();
    return out;
}

void FamilyQueries::DeleteFamilies(const std::vector<FamilyRowKey>& keys) const
{
    if (keys.empty())
        return;
    // The family code first: it is indexed, and a producer's families share
    // their producer.
    using Kind = ado::KeyList::Kind;
    ado::KeyList values({Kind::Text, Kind::Text, Kind::Text});
    values.reserve(keys.size());
    for (const FamilyRowKey& k : keys) {
        values.Add(k.CODICE);
        values.Add(k.SIGLA_PRODUTTORE);
        values.Add(k.MARCA_PRODUTTORE);
        values.EndKey();
    }
    OpenConnection(DbLocation());
    const ado::ConnectionPtr connection = DbConnection;
    ado::Transaction transaction(connection);
    QStringList producers;
    for (const FamilyRowKey& k : keys)
        producers << k.SIGLA_PRODUTTORE.toString();
    LockProducers(connection, table_, producers);
    const RowDeletion families(table_, {QStringLiteral("CODICE"), QStringLiteral("SIGLA_PRODUTTORE"),
                                        QStringLiteral("MARCA_PRODUTTORE")});
    families.DeleteTicked(*connection, values);
    transaction.Commit();
}

bool FamilyQueries::LookupArticleDescription(const QString& description, bool& found)
{
    // Databases already known to lack the column.
    static std::set<QString> withoutColumn;
    found = false;
    const QString location = DbLocation() + u'|' + ConnType;
    if (withoutColumn.count(location))
        return false;
    try {
        openQuery(QStringLiteral("SELECT * FROM ARTICOLI_TEMP WHERE Field3 = ?"), {description});
    } catch (const ado::Error&) {
        // Remembered only when the table answers and has no such column: a
        // failure of the database itself (a lost connection, a lock) is tried
        // again at the next look-up.
        if (lacksColumn(QStringLiteral("ARTICOLI_TEMP"), QStringLiteral("Field3")))
            withoutColumn.insert(location);
        return false;
    }
    found = !DbRecordset->Rows().empty();
    if (found)
        (void)DbRecordset->Fields(10).Value();
    DbRecordset->Close();
    return true;
}

std::optional<FamilyRowKey> FamilyRowKey::OfRow(const grid::FlexGrid& list, int row)
{
    return list.RowDataAs<FamilyRowKey>(row);
}

} // namespace families
