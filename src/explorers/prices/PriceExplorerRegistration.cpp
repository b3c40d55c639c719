#include "explorers/prices/PriceExplorerRegistration.h"

#include "shell/Windows.h"

void RegisterPriceExplorer()
{
}
