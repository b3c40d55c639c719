#pragma once

// Makes the shell's own windows known to the window registry: the options
// dialog and the hidden popup-menu windows.
void RegisterShellWindows();
