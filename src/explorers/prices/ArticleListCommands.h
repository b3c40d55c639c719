#pragma once

#include <functional>

namespace grid {
class FlexGrid;
}

// The article list's buttons that work on its tick column "Seleziona".
namespace ArticleListCommands {

// Every data row ticked ("-1") or not ("0"); nothing on a header list.
void SetAllTicks(grid::FlexGrid& list, bool ticked);

// cmdDelete_Click's work: asks first; on Yes deletes the ticked articles and
// the price lists left empty (ArticleDeletion), then rebuild() shows the
// tree and list again and the success is said. A header list deletes
// nothing. A failure is thrown with nothing deleted and nothing rebuilt.
// True when the deletion ran.
bool DeleteTicked(grid::FlexGrid& list, const std::function<void()>& rebuild);

} // namespace ArticleListCommands
