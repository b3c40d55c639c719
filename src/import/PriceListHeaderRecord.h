#pragma once

#include "import/FieldSpan.h"

#include <QString>

#include <string_view>

namespace exchange {

// Record 1 of a price list (179 bytes). The fields hold the file's text
// with trailing blanks removed, as ARTICOLI_TEMP_TES stores it; the file list
// shows some of them as stored, through RawField and the spans.
struct PriceListHeaderRecord {
    static constexpr FieldSpan Kind{1, 20};
    static constexpr FieldSpan Producer{21, 3};
    static constexpr FieldSpan Vat{24, 11};
    static constexpr FieldSpan Number{35, 6};
    static constexpr FieldSpan EffectiveDate{41, 8};
    static constexpr FieldSpan LastChange{49, 8};
    static constexpr FieldSpan Description{57, 30};
    static constexpr FieldSpan Version{126, 3};

    QString kindText;      // LISTINO
    QString producer;      // PRODUTTORE
    QString vat;           // P_IVA
    QString number;        // N_LISTINO
    QString effectiveDate; // DECORRENZA, YYYYMMDD
    QString lastChange;    // ULTIMA_VARIAZIONE, YYYYMMDD
    QString description;   // DESCRIZIONE
    QString version;       // VERSIONE

    static PriceListHeaderRecord FromRecord(std::string_view record);
};

} // namespace exchange
