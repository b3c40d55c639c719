#include "platform/ui/Services.h"

#include "platform/ui/DesktopServices.h"

namespace ui {
namespace {

std::unique_ptr<Services>& current()
{
    static std::unique_ptr<Services> instance = std::make_unique<DesktopServices>();
    return instance;
}

} // namespace

Services& services()
{
    return *current();
}

std::unique_ptr<Services> setServices(std::unique_ptr<Services> replacement)
{
    std::unique_ptr<Services> previous = std::move(current());
    current() = std::move(replacement);
    return previous;
}

} // namespace ui
