/*
 * Reads a row's ArticleKey from the list's typed row data.
 */
#include "explorers/prices/ArticleKey.h"

#include "platform/grid/FlexGrid.h"

std::optional<ArticleKey> ArticleKey::OfRow(const grid::FlexGrid& list, int row)
{
    return list.RowDataAs<ArticleKey>(row);
}
