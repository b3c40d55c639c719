#pragma once

#include "explorers/prices/ArticleKey.h"
#include "platform/ado/KeyedDelete.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace grid {
class FlexGrid;
}

// Deletes ticked articles of the price-list explorer, and every price-list
// header left without articles, in one transaction: when any statement fails
// nothing is deleted and the database's words are thrown as ado::Error. An
// article is deleted by its price list and number, and only while its brand,
// product code and description are still those the list showed: when fewer
// articles are found so than were ticked (another desk changed or replaced
// them meanwhile), nothing is deleted and a Failure says how many were not
// found.
class ArticleDeletion
{
public:
    // The article list: nine columns, the tick "Seleziona" in column 8.
    static constexpr int ArticleColumns = 9;
    static constexpr int TickColumn = 8;

    struct Outcome {
        int articles = 0; // ARTICOLI_TEMP rows deleted
        int headers = 0;  // ARTICOLI_TEMP_TES rows deleted
    };

    // A ticked article as its row shows it.
    struct TickedArticle {
        ArticleKey key;
        QString MARCHIO;
        QString PRODOTTO;
        QString DESCRIZIONE;
    };

    // Ticked articles as the deletion takes them: each its key and what its
    // row showed, kept compactly, so that a million of them take little more
    // than the texts' bytes.
    class Ticked
    {
    public:
        Ticked();
        Ticked(std::initializer_list<TickedArticle> articles);
        Ticked(const std::vector<TickedArticle>& articles);

        void Add(const ArticleKey& key, QAnyStringView marchio, QAnyStringView prodotto, QAnyStringView descrizione);
        void Add(const TickedArticle& a) { Add(a.key, a.MARCHIO, a.PRODOTTO, a.DESCRIZIONE); }
        std::size_t size() const { return keys_.size(); }
        bool empty() const { return keys_.empty(); }
        TickedArticle operator[](std::size_t i) const;

        // ID, IdListino, then the guard MARCHIO, PRODOTTO, DESCRIZIONE (Null
        // where the key says the column was Null).
        const ado::KeyList& Keys() const { return keys_; }

    private:
        friend class ArticleDeletion;
        ado::KeyList keys_;
    };

    // The ticked rows of an article list (nine columns, the tick in column
    // 8, each key on its own row): a tick is a cell whose text is a number
    // other than 0; any other text is not ticked. Rows without a key are
    // skipped. Empty for any other list.
    static Ticked TickedArticles(const grid::FlexGrid& list);

    // Deletes the articles, then the headers without articles (also those
    // that were empty before). Opens the database with OpenConnection.
    static Outcome Delete(const Ticked& ticked);
};
