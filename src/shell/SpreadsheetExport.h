#pragma once

class QWidget;

namespace grid {
class FlexGrid;
}

// The export behind every window's "Esporta Excel" button: asks for a file
// name with the window's file dialog and writes the grid there as
// tab-delimited text, which spreadsheet programs open as a table.
//
// A cancelled dialog ends silently. A file of that name is replaced; one that
// cannot be replaced or written is reported (critical icon) with its name and
// the reason, and nothing is left half-written; only in a folder that takes no
// new file is an existing file written in place, with no copy to fall back on.
// Returns true when the file was written.
bool ExportGridToSpreadsheet(const grid::FlexGrid& grid, QWidget* dialogParent);
