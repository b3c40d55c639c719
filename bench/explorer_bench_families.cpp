// The family explorers' figures.
#include "ExplorerBench.h"

namespace explorerbench {

void RunFamilyExplorers(Engine)
{
}

} // namespace explorerbench
