#pragma once

#include "explorers/pattern/TickedDeletion.h"

#include <functional>

namespace grid {
class FlexGrid;
}

// The article list's buttons that work on its tick column "Seleziona".
namespace ArticleListCommands {

// Every data row ticked ("-1") or not ("0"); nothing on a header list.
void SetAllTicks(grid::FlexGrid& list, bool ticked);

// cmdDelete_Click's steps: the ticked articles and the price lists left
// empty go (ArticleDeletion), then rebuild() shows the tree and list again
// and the success is said. A header list has nothing ticked.
TickedDeletion TickedDeletionOf(grid::FlexGrid& list, std::function<void()> rebuild);

} // namespace ArticleListCommands
