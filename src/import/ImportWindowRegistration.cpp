#include "import/ImportWindowRegistration.h"

#include "import/frmImport.h"
#include "shell/Windows.h"

void RegisterImportWindows()
{
    windows::Register(QStringLiteral("frmImport"), [] { return new frmImport; });
}
