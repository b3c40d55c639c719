#include "explorers/prices/ArticleKey.h"

#include "platform/grid/FlexGrid.h"

std::optional<ArticleKey> ArticleKey::OfRow(const grid::FlexGrid& list, int row)
{
    if (row < 0 || row >= list.Rows())
        return std::nullopt;
    const QVariant data = list.RowData(row);
    if (data.metaType() != QMetaType::fromType<ArticleKey>())
        return std::nullopt;
    return data.value<ArticleKey>();
}
