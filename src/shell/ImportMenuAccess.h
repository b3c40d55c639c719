#pragma once

#include <QString>

#include <functional>

class QWidget;
namespace grid {
class FlexGrid;
}

// How the hidden import menus reach the import window. The shell may not
// know the import window's class, so the import layer hands over, when it
// registers its window, the few members those menus use and where its file
// list keeps the cells they read.
namespace importmenu {

enum class FileKind { DiscountFamilies, StatisticalFamilies, PriceList };

struct ImportWindowAccess {
    // Columns of the import window's file lists.
    int fileNameColumn = 0;
    int sizeColumn = 0;
    int loadedColumn = 0;
    int tickColumn = 0;
    // The index of the window's current tab (tIndex).
    std::function<int(QWidget* importWindow)> currentTab;
    // The file list of a tab; nullptr for a tab without one.
    std::function<grid::FlexGrid*(QWidget* importWindow, int tab)> list;
    // Imports one file of the import folder; returns why it failed (or why
    // it is not known whether it loaded), or the empty text when it was
    // loaded.
    std::function<QString(QWidget* importWindow, FileKind kind, const QString& fileName, bool loaded, double size)>
        importFile;
    // Lists the tab's files again (InitializeList).
    std::function<void(QWidget* importWindow, int tab)> initializeList;
};

void SetImportWindowAccess(ImportWindowAccess access);
// nullptr until the import layer registered its window.
const ImportWindowAccess* ImportWindowAccessOrNull();

} // namespace importmenu
