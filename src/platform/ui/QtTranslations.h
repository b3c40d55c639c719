#pragma once

#include <QApplication>

// Qt's own texts and formats (the buttons of message boxes, the file dialog
// with its dates, sizes and file types, context menus) in Italian, as the rest
// of the interface, whatever the machine's language.
namespace ui {

// Loads Qt's Italian translations from Qt's translations folder into the
// application. Returns false when they are not installed; the texts then stay
// in English.
bool InstallQtTranslations();

namespace detail {
// Made before the application: Qt reads the system's locale while the
// application is made, and never again.
struct ItalianSystemLocale {
    ItalianSystemLocale();
    // Gives the machine's own setting back to the environment once Qt and the
    // C library have read the Italian one, so that the programs this one
    // starts keep the machine's language.
    void restoreMachineSetting() const;

private:
    bool wasSet_ = false;
    QByteArray machineSetting_;
};
} // namespace detail

// The program's application object: Italian for Qt from the start, the
// system's locale (which the file dialog's dates and sizes follow), the
// default locale and Qt's translations alike.
class ItalianApplication : private detail::ItalianSystemLocale, public QApplication
{
public:
    ItalianApplication(int& argc, char** argv);
};

} // namespace ui
