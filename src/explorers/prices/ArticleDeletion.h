#pragma once

#include <QStringList>

namespace grid {
class FlexGrid;
}

// Deletes ticked articles of the price-list explorer, and every price-list
// header left without articles, in one transaction: when any statement fails
// nothing is deleted and the database's words are thrown as ado::Error. Keys
// that are not article keys are refused (a Failure) before anything is
// deleted. Values are bound, so apostrophes in brands, product codes and EANs
// are ordinary characters.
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

    // The keys of the ticked rows of an article list (nine columns, the tick
    // in column 8, each key on its own row): a tick is a cell whose text is a
    // number other than 0; any other text is not ticked. Rows without a key
    // are skipped. Empty for any other list.
    static QStringList TickedKeys(const grid::FlexGrid& list);

    // Deletes the articles of the keys, then the headers without articles
    // (also those that were empty before). Opens the database with
    // OpenConnection.
    static Outcome Delete(const QStringList& keys);
};
