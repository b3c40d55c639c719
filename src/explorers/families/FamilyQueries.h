#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace grid {
class FlexGrid;
}

// The database side of a family explorer, over one family table (FAM_SCONTI
// or FAM_STATISTICHE). Knows nothing of widgets; every value is bound.
namespace families {

// One producer that has families in the table.
struct ProducerEntry {
    QString code;  // SIGLA_PRODUTTORE as stored
    QVariant name; // DESC_PRODUTTORE; null when PRODUTTORI has no row for it
};

// FamilyRowKey: which family a row of the family list shows, kept as the
// row's RowData so that a sort moves it with the row. The family table has no
// key of its own: a family is named by its three identifying columns, any of
// which may be Null (a null QVariant, never an empty text) or hold a "|".
struct FamilyRowKey {
    QVariant SIGLA_PRODUTTORE;
    QVariant MARCA_PRODUTTORE;
    QVariant CODICE;

    // The key a list row carries; nothing for a row without one.
    static std::optional<FamilyRowKey> OfRow(const grid::FlexGrid& list, int row);
};

// One family row of a producer: its key and its description.
struct FamilyEntry {
    FamilyRowKey key;
    QVariant DESCRIZIONE;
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
    // rolled back when any statement fails (the failure is thrown on) or
    // when a key does not name exactly as many rows as it is given (a family
    // changed or went away meanwhile, or an identical one not given would go
    // with it; a Failure says so).
    void DeleteFamilies(const std::vector<FamilyRowKey>& keys) const;

    // Looks up the generic column Field3 of ARTICOLI_TEMP, which only the
    // prototype schema has. Returns false when the database has no such
    // column; that answer is remembered per database, so asking again costs
    // nothing. found tells whether a row matched.
    static bool LookupArticleDescription(const QString& description, bool& found);

private:
    QString table_;
};

} // namespace families

Q_DECLARE_METATYPE(families::FamilyRowKey)
