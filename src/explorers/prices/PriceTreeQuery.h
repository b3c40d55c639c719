#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

// What the price-list explorer's tree shows, read from the database without
// any widget: producers, under each its price lists, under each price list the
// families its articles belong to (discount or statistical families by the
// family view mode). Node texts and keys are made here too.
namespace prices {

struct FamilyNode {
    QString code;        // ARTICOLI_TEMP.FAM_SCONTI or FAM_STATISTICHE
    QString description; // empty when the family's description is Null
};

struct PriceListNode {
    QVariant idListino;
    QString producer;  // ARTICOLI_TEMP_TES.PRODUTTORE as stored
    QString number;    // N_LISTINO as stored
    QString date;      // DECORRENZA, YYYYMMDD
    std::vector<FamilyNode> families;
};

struct ProducerNode {
    QString code;  // ARTICOLI_TEMP_TES.PRODUTTORE as stored
    QVariant name; // PRODUTTORI.DESC_PRODUTTORE, Null when the producer has no row there
    std::vector<PriceListNode> priceLists;
};

// "Name - CODE" with trailing blanks removed from both; the code stands in for
// a Null name, so it shows twice.
QString ProducerNodeText(const QVariant& name, const QString& code);
// "Listino nr " number " del " DD/MM/YYYY.
QString PriceListNodeText(const QString& number, const QString& date);
// IdListino "|" producer "|" date.
QString PriceListNodeKey(const PriceListNode& list);
// IdListino "|" family code.
QString FamilyNodeKey(const QVariant& idListino, const QString& familyCode);
// YYYYMMDD as DD/MM/YYYY (characters 7-8, 5-6, 1-4); empty stays empty.
QString DisplayDate(const QString& yyyymmdd);

class PriceTreeQuery
{
public:
    // familyViewMode 1: statistical families; any other value: discount families.
    explicit PriceTreeQuery(std::int32_t familyViewMode);

    // The whole tree in three queries: producers in code order, each one's
    // price lists in the order they were loaded, each list's families by
    // description. Every query opens the shared connection first.
    std::vector<ProducerNode> WholeTree() const;

    // One producer's price lists with their families.
    std::vector<PriceListNode> PriceListsOf(const QString& producerCode) const;
    // One price list's families.
    std::vector<FamilyNode> FamiliesOf(const QVariant& idListino) const;

private:
    // The families of the price lists the articles' condition picks (none:
    // all of them), by price list.
    QString familySelect(const QString& articlesWhere) const;
    // Its rows as family nodes by price list (IdListino as text).
    QHash<QString, std::vector<FamilyNode>> familiesByPriceList(const QString& articlesWhere = QString(),
                                                              const QVariantList& values = {}) const;

    std::int32_t familyViewMode_;
};

} // namespace prices
