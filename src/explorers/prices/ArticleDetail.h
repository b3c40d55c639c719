#pragma once

#include <QString>
#include <QVariant>

// Everything the detail panel shows of one article: its ARTICOLI_TEMP row and
// the descriptions of its two families, found for the article's brand or else
// for its price list's producer. A database Null stays a null QVariant,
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
    QVariant DiscountFamilyDescription;    // FAM_SCONTI.DESCRIZIONE of the article's family
    QVariant StatisticFamilyDescription;   // FAM_STATISTICHE.DESCRIZIONE of the article's family
};
