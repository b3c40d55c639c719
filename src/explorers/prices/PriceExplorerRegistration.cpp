/*
 * Registers the price explorer's window name with a factory that makes a new FrmPrezziExplo.
 */
#include "explorers/prices/PriceExplorerRegistration.h"

#include "explorers/prices/FrmPrezziExplo.h"
#include "shell/Windows.h"

void RegisterPriceExplorer()
{
    windows::Register(QStringLiteral("FrmPrezziExplo"), [] { return new FrmPrezziExplo; });
}
