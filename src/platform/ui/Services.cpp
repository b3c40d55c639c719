/*
 * Replaces headless or missing services with DesktopServices the first time window services are
 * asked for.
 */
#include "platform/ui/Services.h"

#include "platform/ui/DesktopServices.h"

namespace ui {

Services& services()
{
    if (auto* whole = dynamic_cast<Services*>(&coreServices()))
        return *whole;
    setServices(std::make_unique<DesktopServices>());
    return static_cast<Services&>(coreServices());
}

} // namespace ui
