#pragma once

#include "import/FieldSpan.h"

#include <QString>
#include <QVariant>

#include <string_view>

namespace exchange {

// Records 2 onwards of a price list (179 bytes), decoded as ARTICOLI_TEMP
// stores them: text fields without trailing blanks, raw fields as stored,
// prices as numbers (Null when the field is blank).
struct ArticleRecord {
    static constexpr FieldSpan Brand{1, 3};
    static constexpr FieldSpan Product{4, 16};
    static constexpr FieldSpan Ean{20, 13};
    static constexpr FieldSpan Description{33, 43};
    static constexpr FieldSpan QtyCarton{76, 5};
    static constexpr FieldSpan QtyMultiple{81, 5};
    static constexpr FieldSpan QtyMinimum{86, 5};
    static constexpr FieldSpan QtyMaximum{91, 6};
    static constexpr FieldSpan LeadTime{97, 1};
    static constexpr FieldSpan Wholesale{98, 11};
    static constexpr FieldSpan Retail{109, 11};
    static constexpr FieldSpan Multiplier{120, 6};
    static constexpr FieldSpan Currency{126, 3};
    static constexpr FieldSpan Unit{129, 3};
    static constexpr FieldSpan Composite{132, 1};
    static constexpr FieldSpan Status{133, 1};
    static constexpr FieldSpan ChangeDate{134, 8};
    static constexpr FieldSpan DiscountFamily{142, 18};
    static constexpr FieldSpan StatisticFamily{160, 18};

    QString brand;           // MARCHIO
    QString product;         // PRODOTTO
    QString ean;             // EAN
    QString description;     // DESCRIZIONE
    QString qtyCarton;       // QTY_CARTONE, raw
    QString qtyMultiple;     // QTY_MULT_ORD, raw
    QString qtyMinimum;      // QTY_MIN_ORD, raw
    QString qtyMaximum;      // QTY_MAX_ORD, raw
    QString leadTime;        // LEAD_TIME
    QVariant wholesale;      // PREZZO_GROSSISTA
    QVariant retail;         // PREZZO_PUBBLICO
    QString multiplier;      // MOLT_PREZZO, raw
    QString currency;        // VALUTA
    QString unit;            // UNITA_MIS
    QString composite;       // PROD_COMPOSTO, raw
    QString status;          // STATO
    QString changeDate;      // VARIAZIONE, YYYYMMDD
    QString discountFamily;  // FAM_SCONTI
    QString statisticFamily; // FAM_STATISTICHE

    // Decodes a record. Returns false, with the reason in Italian, when a
    // price field is neither eleven digits nor blank.
    static bool FromRecord(std::string_view record, ArticleRecord& out, QString* reason = nullptr);
};

} // namespace exchange
