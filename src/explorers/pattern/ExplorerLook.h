#pragma once

#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

class QLabel;
class QWidget;
namespace grid {
class FlexGrid;
}

// The look every explorer gives its tree, list and labels when it opens.
// The windows differ only in the few points these take as arguments.
namespace explorerlook {

// A one-column outline tree without fixed rows or columns, 50 twips from the
// window's left edge. redrawAfterLook: the family explorers also turn painting
// back on after the look is set. afterSetting41: settings a window adds to the
// tree right after its setting 41.
void ApplyTreeLook(grid::FlexGrid& tree, QWidget* treeControl, bool redrawAfterLook,
                   const std::vector<std::pair<int, QVariant>>& afterSetting41 = {});

// A borderless, emptied list with one header row and no fixed columns. The
// lists differ in their column count and in settings 41 and 61.
void ApplyListLook(grid::FlexGrid& list, int cols = 3, int setting41 = 0, int setting61 = 3);

// The frame lblDir (Tahoma bold, dirFontSize points, the tree's background,
// a single border) and the status label lblSelection (Tahoma 8, blue,
// right-aligned, transparent); both captions emptied.
void ApplyLabelsLook(QLabel* lblDir, QLabel* lblSelection, std::uint32_t treeBackColor, int dirFontSize);

} // namespace explorerlook
