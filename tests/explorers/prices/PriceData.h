/*
 * Test helper that writes price-list headers and articles straight into ARTICOLI_TEMP_TES and
 * ARTICOLI_TEMP through a Workspace, then reads an article back in the forms the article list
 * uses. AddHeader and AddArticle fill the other columns with fixed values and return the id, read
 * as the column's maximum after the insert. Call AddHeader first so that AddArticle has an
 * IdListino. KeyOf and Ticked read an existing article by ID.
 */
#pragma once

#include "explorers/prices/ArticleDeletion.h"
#include "support/Workspace.h"

#include <QString>

#include <cstdint>

namespace vqtest {

// Loaded price lists and articles written straight into the tables.
struct PriceData {
    // A reference, so a PriceData must not outlive its workspace.
    Workspace& ws;

    // Only these fields vary per article; AddArticle fixes the quantities, currency, unit and
    // state. Prices default to 0.
    struct Article {
        QString brand;
        QString product;
        QString ean;
        QString description;
        QString discountFamily;
        QString statisticFamily;
        double wholesale = 0;
        double retail = 0;
    };

    std::int64_t AddHeader(const QString& producer, const QString& number = QStringLiteral("000001"),
                           const QString& date = QStringLiteral("20260101"))
    {
        ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, ULTIMA_VARIAZIONE, "
                "DESCRIZIONE, VERSIONE, LISTINO) VALUES (?,?,?,?,?,?,?,?)",
                {producer, "01234567890", number, date, date, "Listino " + producer, "001", "LISTINO QUIRA"});
        // The maximum IdListino is taken as the row just inserted.
        return ws.Scalar("SELECT MAX(IdListino) FROM ARTICOLI_TEMP_TES").toLongLong();
    }

    std::int64_t AddArticle(std::int64_t idListino, const Article& a)
    {
        ws.Exec("INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO, PRODOTTO, EAN, DESCRIZIONE, QTY_CARTONE, "
                "QTY_MULT_ORD, QTY_MIN_ORD, QTY_MAX_ORD, LEAD_TIME, PREZZO_GROSSISTA, PREZZO_PUBBLICO, MOLT_PREZZO, "
                "VALUTA, UNITA_MIS, PROD_COMPOSTO, STATO, VARIAZIONE, FAM_SCONTI, FAM_STATISTICHE) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {qlonglong(idListino), a.brand, a.product, a.ean, a.description, "00010", "00005", "00001", "000100", "2",
                 a.wholesale, a.retail, "000001", "EUR", "PCE", "0", "3", "20260115", a.discountFamily,
                 a.statisticFamily});
        // As in AddHeader, the maximum ID is taken as the new article.
        return ws.Scalar("SELECT MAX(ID) FROM ARTICOLI_TEMP").toLongLong();
    }

    // The row key the article list keeps for an article.
    ArticleKey KeyOf(std::int64_t id)
    {
        const auto rows = ws.Rows("SELECT IdListino, ID, MARCHIO, PRODOTTO, DESCRIZIONE FROM ARTICOLI_TEMP WHERE ID = ?",
                                  {qlonglong(id)});
        // The ID must exist: rows.at(0) expects one row.
        const QVariantList& r = rows.at(0);
        ArticleKey key{r[0].toLongLong(), r[1].toLongLong(), 0};
        // One flag bit for each of MARCHIO, PRODOTTO and DESCRIZIONE that is NULL in the table.
        key.nullColumns = std::uint8_t((r[2].isNull() ? ArticleKey::NullMarchio : 0)
                                       | (r[3].isNull() ? ArticleKey::NullProdotto : 0)
                                       | (r[4].isNull() ? ArticleKey::NullDescrizione : 0));
        return key;
    }

    // An article ticked as the list shows it now.
    ArticleDeletion::TickedArticle Ticked(std::int64_t id)
    {
        const auto rows = ws.Rows("SELECT MARCHIO, PRODOTTO, DESCRIZIONE FROM ARTICOLI_TEMP WHERE ID = ?", {qlonglong(id)});
        const QVariantList& r = rows.at(0);
        // A NULL column reads as an empty string here; only the key keeps the NULL flags.
        return {KeyOf(id), r[0].toString(), r[1].toString(), r[2].toString()};
    }
};

} // namespace vqtest
