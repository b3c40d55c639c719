#pragma once

// Makes the import window known to the window registry, so the main window
// can open it by name.
void RegisterImportWindows();
