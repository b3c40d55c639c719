/*
 * Registers each family explorer under its class name, with a factory that makes a new window when
 * asked.
 */
#include "explorers/families/FamilyExplorerRegistration.h"

#include "explorers/families/FamilyExplorer.h"
#include "shell/Windows.h"

void RegisterFamilyExplorers()
{
    windows::Register(QStringLiteral("FrmFamScontiExplo"), [] { return new FrmFamScontiExplo; });
    windows::Register(QStringLiteral("FrmFamStatisticheExplo"), [] { return new FrmFamStatisticheExplo; });
}
