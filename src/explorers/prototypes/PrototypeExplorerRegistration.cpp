#include "explorers/prototypes/PrototypeExplorerRegistration.h"

#include "shell/Windows.h"

void RegisterPrototypeExplorers()
{
}
