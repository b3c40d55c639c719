#include "explorers/families/FamilyExplorerRegistration.h"

#include "shell/Windows.h"

void RegisterFamilyExplorers()
{
}
