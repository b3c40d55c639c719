#include "explorers/prices/ArticleListCommands.h"

#include "explorers/prices/ArticleDeletion.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Services.h"

namespace ArticleListCommands {

void SetAllTicks(grid::FlexGrid& list, bool ticked)
{
    if (list.Cols() != ArticleDeletion::ArticleColumns)
        return;
    const QString text = ticked ? QStringLiteral("-1") : QStringLiteral("0");
    for (int i = 1; i < list.Rows(); ++i)
        list.SetTextMatrix(i, ArticleDeletion::TickColumn, text);
}

bool DeleteTicked(grid::FlexGrid& list, const std::function<void()>& rebuild)
{
    ui::Services& s = ui::services();
    if (s.MsgBox(QString::fromUtf8("ATTENZIONE: Si è veramente sicuri di volere eliminare i dati selezionati ?"),
                 ui::vbYesNo)
        != ui::vbYes)
        return false;
    s.SetScreenMousePointer(ui::vbHourglass);
    s.DoEvents();
    bool deleted = false;
    if (list.Cols() == ArticleDeletion::ArticleColumns) {
        ArticleDeletion::Delete(ArticleDeletion::TickedKeys(list));
        rebuild();
        s.MsgBox(QStringLiteral("Operazione avvenuta con successo"), ui::vbOKOnly);
        deleted = true;
    }
    s.SetScreenMousePointer(ui::vbDefault);
    s.DoEvents();
    return deleted;
}

} // namespace ArticleListCommands
