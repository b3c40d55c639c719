#pragma once

// Qt's own texts (the buttons of message boxes, the file dialog, context
// menus) in Italian, as the rest of the interface: loads Qt's Italian
// translations from Qt's translations folder into the application. Returns
// false when they are not installed; the texts then stay in English.
namespace ui {

bool InstallQtTranslations();

} // namespace ui
