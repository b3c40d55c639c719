#include "explorers/prices/ArticleListCommands.h"

#include "explorers/prices/ArticleDeletion.h"
#include "platform/grid/FlexGrid.h"

#include <memory>

namespace ArticleListCommands {

void SetAllTicks(grid::FlexGrid& list, bool ticked)
{
    if (list.Cols() != ArticleDeletion::ArticleColumns)
        return;
    const QString text = ticked ? QStringLiteral("-1") : QStringLiteral("0");
    for (int i = 1; i < list.Rows(); ++i)
        list.SetTextMatrix(i, ArticleDeletion::TickColumn, text);
}

TickedDeletion TickedDeletionOf(grid::FlexGrid& list, std::function<void()> rebuild)
{
    // What was ticked when the user asked is what goes, whatever the list
    // shows once the deletion has yielded.
    auto ticked = std::make_shared<ArticleDeletion::Ticked>();
    TickedDeletion steps;
    steps.takeTicked = [&list, ticked] {
        *ticked = ArticleDeletion::TickedArticles(list);
        return qsizetype(ticked->size());
    };
    steps.deleteTaken = [ticked] { ArticleDeletion::Delete(*ticked); };
    steps.rebuild = std::move(rebuild);
    steps.done = QStringLiteral("Operazione avvenuta con successo");
    return steps;
}

} // namespace ArticleListCommands
