/*
 * Appends each typed character to the search text and moves the list cursor to the first matching
 * row.
 */
#include "explorers/prices/ListTypeAhead.h"

#include "platform/grid/FlexGrid.h"

bool ListTypeAhead::KeyPress(grid::FlexGrid& list, int keyAscii)
{
    if (list.Col() == 0)
        return false;
    text_ += QChar(char16_t(keyAscii));
    const int r = list.FindRow(text_, -1, list.Col(), false, false);
    if (r != -1)
        list.SetRow(r);
    return true;
}
