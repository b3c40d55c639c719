#pragma once

#include <QString>

namespace grid {
class FlexGrid;
}

// The article list's type-ahead: characters typed into the list collect into
// a text, and the cursor moves to the first data row whose cell in the current
// column starts with it, in any letter case. A click on the list empties the
// text. Nothing happens in column 0, whose keys stay the grid's.
class ListTypeAhead
{
public:
    // True when the character was taken (the cursor column is not 0).
    // When nothing matches, the text keeps the character and the cursor
    // stays; later characters cannot match until the text is emptied.
    bool KeyPress(grid::FlexGrid& list, int keyAscii);
    void Reset() { text_.clear(); }
    const QString& text() const { return text_; }

private:
    QString text_;
};
