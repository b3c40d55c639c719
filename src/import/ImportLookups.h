#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <set>
#include <tuple>

// The import window's database look-ups. Each opens the connection with
// OpenConnection and reads through LookupRecordset; every value is bound.

// "1" when the family table of index (0 FAM_SCONTI, 1 FAM_STATISTICHE) holds a
// row of the producer, else "0".
QString IsFamilyLoaded(const QString& producer, std::int16_t index);
// The producer's name from PRODUTTORI, or the empty text when there is none.
QString GetProducerDescription(const QString& producer);
// The producer's DECORRENZA from PRODUTTORI, or the empty text.
QString GetProducerDecorrenza(const QString& producer);
// "1" when ARTICOLI_TEMP_TES holds a header with these four values, else "0".
QString IsPriceListLoaded(const QString& producer, const QString& number, const QString& effectiveDate,
                          const QString& vat);

// The same look-ups answered for every file of a folder at once, so a list
// costs the same few statements however many files it shows (each statement
// is a round trip to a server). Made for the producers of the files of one
// list kind (0 and 1 family files of that index, 2 price lists); the answers
// agree with the look-ups above, one file at a time.
class FolderLookups
{
public:
    FolderLookups(std::int16_t kind, const QStringList& producers);

    // As GetProducerDescription.
    QString ProducerDescription(const QString& producer) const;
    // As IsFamilyLoaded with the kind the look-ups were made for.
    bool FamilyLoaded(const QString& producer) const;
    // As IsPriceListLoaded.
    bool PriceListLoaded(const QString& producer, const QString& number, const QString& effectiveDate,
                         const QString& vat) const;

private:
    std::map<QString, QString> names_;
    std::set<QString> withFamilies_;
    std::set<std::tuple<QString, QString, QString, QString>> priceLists_; // producer, VAT, number, date
};
