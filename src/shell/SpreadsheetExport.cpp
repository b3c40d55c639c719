/*
 * Asks for a target file in the application's folder, then saves the grid there as tab-delimited
 * text. Both a failure and a success are reported to the user in a message box.
 */
#include "shell/SpreadsheetExport.h"

#include "platform/grid/FlexGrid.h"
#include "platform/ui/Services.h"
#include "shell/Varie.h"

bool ExportGridToSpreadsheet(const grid::FlexGrid& grid, QWidget* dialogParent)
{
    ui::Services& rt = ui::services();
    ui::FileDialogOptions options;
    options.Flags = ui::cdlOFNOverwritePrompt | ui::cdlOFNCreatePrompt;
    options.DialogTitle = QStringLiteral("Percorso Salvataggio Excel:");
    options.FileName = QString();
    options.Filter = QStringLiteral("Excel Files (*.xls)|*.xls");
    options.InitDir = GetFolderPart(rt.AppPath());

    // The name is used as typed: no extension is added.
    const std::optional<QString> chosen = rt.ShowOpenDialog(options, dialogParent);
    // A cancelled dialog and an empty name both end here with no message.
    if (!chosen || chosen->isEmpty())
        return false;

    try {
        // A grid::Error is shown with a critical icon and counts as not written; other exceptions
        // are not caught here.
        grid.SaveGrid(*chosen, grid::flexFileTabText, true);
    } catch (const grid::Error& e) {
        rt.MsgBox(e.message(), ui::vbCritical);
        return false;
    }
    rt.MsgBox(QStringLiteral("Operazione terminata con successo"), ui::vbOKOnly);
    return true;
}
