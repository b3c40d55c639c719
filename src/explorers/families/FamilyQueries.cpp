#include "explorers/families/FamilyQueries.h"

#include "platform/ado/Error.h"
#include "platform/ado/Transaction.h"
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
        out.push_back({text(r.value(0)), text(r.value(1)), text(r.value(2)), text(r.value(3))});
    DbRecordset->Close();
    return out;
}

void FamilyQueries::DeleteFamilies(const std::vector<FamilyEntry>& keys) const
{
    if (keys.empty())
        return;
    OpenConnection(DbLocation());
    const ado::ConnectionPtr connection = DbConnection;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE SIGLA_PRODUTTORE = ? AND MARCA_PRODUTTORE = ? AND CODICE = ?")
                            .arg(table_);
    ado::Transaction transaction(connection);
    QStringList producers;
    for (const FamilyEntry& k : keys)
        producers << k.producer;
    LockProducers(connection, producers);
    for (const FamilyEntry& k : keys)
        connection->Execute(sql, {k.producer, k.brand, k.code});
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
        withoutColumn.insert(location);
        return false;
    }
    found = !DbRecordset->Rows().empty();
    if (found)
        (void)DbRecordset->Fields(10).Value();
    DbRecordset->Close();
    return true;
}

QString FamilyRowKey(const FamilyEntry& family)
{
    return family.producer + u'|' + family.brand + u'|' + family.code;
}

FamilyEntry SplitFamilyRowKey(const QString& key)
{
    FamilyEntry e;
    const qsizetype first = key.indexOf(u'|');
    if (first < 0) {
        e.producer = key;
        return e;
    }
    e.producer = key.left(first);
    const qsizetype second = key.indexOf(u'|', first + 1);
    if (second < 0) {
        e.brand = key.mid(first + 1);
        return e;
    }
    e.brand = key.mid(first + 1, second - first - 1);
    e.code = key.mid(second + 1);
    return e;
}

} // namespace families
