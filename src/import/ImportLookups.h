#pragma once

#include <QString>

#include <cstdint>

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
