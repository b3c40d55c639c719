#pragma once

#include <QString>
#include <QVariant>

#include <vector>

// The database side of a family explorer, over one family table (FAM_SCONTI
// or FAM_STATISTICHE). Knows nothing of widgets; every value is bound.
namespace families {

// One producer that has families in the table.
struct ProducerEntry {
    QString code;  // SIGLA_PRODUTTORE as stored
    QVariant name; // DESC_PRODUTTORE; null when PRODUTTORI has no row for it
};

// One family row of a producer, with the three parts of its key.
struct FamilyEntry {
    QString producer; // SIGLA_PRODUTTORE
    QString brand;    // MARCA_PRODUTTORE
    QString code;     // CODICE
    QString description;
};

class FamilyQueries
{
public:
    explicit FamilyQueries(QString table)
        : table_(std::move(table))
    {
    }
    const QString& table() const { return table_; }

    // The producers with families, in ascending order of code. Throws on a
    // failing query.
    std::vector<ProducerEntry> Producers() const;
    // The families of one producer, in the order the database gives them.
    std::vector<FamilyEntry> Families(const QString& producer) const;
    // Deletes the families named by their keys, all or none: one transaction,
    // rolled back when any statement fails (the failure is thrown on).
    void DeleteFamilies(const std::vector<FamilyEntry>& keys) const;

    // Looks up the generic column Field3 of ARTICOLI_TEMP, which only the
    // prototype schema has. Returns false when the database has no such
    // column; that answer is remembered per database, so asking again costs
    // nothing. found tells whether a row matched.
    static bool LookupArticleDescription(const QString& description, bool& found);

private:
    QString table_;
};

// FamilyRowKey: producer, brand and code joined by "|".
QString FamilyRowKey(const FamilyEntry& family);
// The three parts of a FamilyRowKey. The code is last and keeps any "|" of
// its own.
FamilyEntry SplitFamilyRowKey(const QString& key);

} // namespace families
