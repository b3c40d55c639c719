#include "explorers/families/FamilyExplorerRegistration.h"
#include "explorers/prices/PriceExplorerRegistration.h"
#include "explorers/prototypes/PrototypeExplorerRegistration.h"
#include "import/ImportWindowRegistration.h"
#include "platform/ado/Connection.h"
#include "platform/ui/QtTranslations.h"
#include "shell/Main.h"

#include <QApplication>
#include <QStyle>

#include <cstdio>

namespace {

// The exit status of a start without a display, distinct from the 0 of a
// program that ran and closed, and from the abort (134) Qt would end in.
constexpr int kNoDisplayStatus = 3;

// Without a platform named and without an X or Wayland display, Qt cannot
// open a window and aborts in English with a core dump; say why in one line
// before it tries.
bool DisplayMissing()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
           && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[])
{
    if (DisplayMissing()) {
        std::fputs("Nessun display trovato: impostare DISPLAY (o WAYLAND_DISPLAY) per aprire le finestre, "
                   "oppure QT_QPA_PLATFORM=offscreen per avviare il programma senza mostrarle.\n",
                   stderr);
        return kNoDisplayStatus;
    }
    // An Italian program, Qt's own dialogs included, whatever the machine's
    // language.
    ui::ItalianApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VukQuira"));
    // Windows without an icon of their own would show the toolkit's logo.
    QApplication::setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    RegisterImportWindows();
    RegisterPriceExplorer();
    RegisterFamilyExplorers();
    RegisterPrototypeExplorers();
    int rc = 0;
    {
        Main frame;
        // The frame takes the whole screen: the explorers' lists, laid out in
        // twips, then show every column whole on a screen 1280 pixels wide.
        frame.showMaximized();
        rc = QApplication::exec();
    }
    ado::closeAllPooledConnections();
    return rc;
}
