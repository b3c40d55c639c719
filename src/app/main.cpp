#include "explorers/families/FamilyExplorerRegistration.h"
#include "explorers/prices/PriceExplorerRegistration.h"
#include "explorers/prototypes/PrototypeExplorerRegistration.h"
#include "import/ImportWindowRegistration.h"
#include "platform/ado/Connection.h"
#include "platform/ui/QtTranslations.h"
#include "shell/Main.h"

#include <QApplication>
#include <QStyle>

int main(int argc, char* argv[])
{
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
