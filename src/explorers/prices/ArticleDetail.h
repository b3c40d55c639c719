#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

// Everything the detail panel shows of one article: its ARTICOLI_TEMP row and
// the descriptions of its two families. A database Null stays a null QVariant,
// because the panel shows an empty label for it.
struct ArticleDetail {
    QVariant IdListino;
    QVariant ID;
    QVariant MARCHIO;
    QVariant PRODOTTO;
    QVariant EAN;
    QVariant DESCRIZIONE;
    QVariant QTY_CARTONE;
    QVariant QTY_MULT_ORD;
    QVariant QTY_MIN_ORD;
    QVariant QTY_MAX_ORD;
    QVariant LEAD_TIME;
    QVariant PREZZO_GROSSISTA;
    QVariant PREZZO_PUBBLICO;
    QVariant MOLT_PREZZO;
    QVariant VALUTA;
    QVariant UNITA_MIS;
    QVariant PROD_COMPOSTO;
    QVariant STATO;
    QVariant VARIAZIONE;
    QVariant FAM_SCONTI;
    QVariant FAM_STATISTICHE;
    QVariant DiscountFamilyDescription;    // FAM_SCONTI.DESCRIZIONE of the article's brand
    QVariant StatisticFamilyDescription;   // FAM_STATISTICHE.DESCRIZIONE of the article's brand
};

// The parts of an article's row key (IdListino|ID|MARCHIO|PRODOTTO|EAN|DESCRIZIONE).
struct ArticleKeyParts {
    std::int32_t IdListino = 0;
    std::int32_t ID = 0;
    QString MARCHIO;
    QString PRODOTTO;
    QString EAN;
    QString DESCRIZIONE;

    // Nothing when the text is not a key: fewer than five parts, or a price
    // list or article number that is not a whole number. The description is
    // the rest of the text, so a "|" inside it does not shift anything.
    static std::optional<ArticleKeyParts> Parse(const QString& key);
};
