/*
 * Registers the import window in the window registry under the name frmImport, and gives the
 * shell's import menus callbacks into that window. The callbacks cover the grid columns they read,
 * the current tab, the file list of a tab, the three readers and the list refill. Each callback
 * casts the QWidget it is given to frmImport, so it may only be passed that window.
 */
#include "import/ImportWindowRegistration.h"

#include "import/frmImport.h"
#include "platform/grid/FlexGridView.h"
#include "shell/ImportMenuAccess.h"
#include "shell/Windows.h"

namespace {

// What the shell's hidden import menus may use of the import window: the
// cells its own import button reads, and its readers.
importmenu::ImportWindowAccess importWindowAccess()
{
    importmenu::ImportWindowAccess a;
    a.fileNameColumn = 0;
    a.sizeColumn = 2;
    a.loadedColumn = 4;
    a.tickColumn = 5;
    a.currentTab = [](QWidget* w) { return int(static_cast<frmImport*>(w)->tIndex); };
    a.list = [](QWidget* w, int tab) -> grid::FlexGrid* {
        auto* window = static_cast<frmImport*>(w);
        // A tab outside the list array, or one without a list, gives null rather than a grid.
        if (tab < 0 || size_t(tab) >= window->fgList.size() || !window->fgList[size_t(tab)])
            return nullptr;
        return &window->fgList[size_t(tab)]->grid();
    };
    // The readers take their arguments by non-const reference, so they get local copies; whatever
    // they change there is dropped. The outcome becomes the menu's result through RunOutcome.
    a.importFile = [](QWidget* w, importmenu::FileKind kind, const QString& fileName, bool loaded, double size) {
        auto* window = static_cast<frmImport*>(w);
        QString name = fileName;
        bool caricato = loaded;
        double sizeFile = size;
        ImportOutcome outcome;
        switch (kind) {
        case importmenu::FileKind::DiscountFamilies: outcome = window->ImportaFileFamSconto(name, caricato); break;
        case importmenu::FileKind::StatisticalFamilies: outcome = window->ImportaFileFamStat(name, caricato); break;
        case importmenu::FileKind::PriceList: outcome = window->ImportaFileArt(name, caricato, sizeFile); break;
        }
        return RunOutcome(outcome);
    };
    a.initializeList = [](QWidget* w, int tab) { static_cast<frmImport*>(w)->InitializeList(tab); };
    return a;
}

} // namespace

void RegisterImportWindows()
{
    windows::Register(QStringLiteral("frmImport"), [] { return new frmImport; });
    importmenu::SetImportWindowAccess(importWindowAccess());
}
