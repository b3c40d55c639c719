// The price-list explorer's figures.
#include "ExplorerBench.h"

namespace explorerbench {

void RunPriceExplorer(Engine)
{
}

} // namespace explorerbench
