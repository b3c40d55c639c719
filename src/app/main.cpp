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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VukQuira"));
    ui::InstallQtTranslations();
    // Windows without an icon of their own would show the toolkit's logo.
    QApplication::setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    RegisterImportWindows();
    RegisterPriceExplorer();
    RegisterFamilyExplorers();
    RegisterPrototypeExplorers();
    int rc = 0;
    {
        Main frame;
        frame.show();
        rc = QApplication::exec();
    }
    ado::closeAllPooledConnections();
    return rc;
}
