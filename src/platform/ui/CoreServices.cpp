#include "platform/ui/CoreServices.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

namespace ui {
namespace {

// Empty until someone asks: a program with windows installs its desktop
// services on first use of services(), one without windows gets the headless
// ones here.
std::unique_ptr<CoreServices>& current()
{
    static std::unique_ptr<CoreServices> instance;
    return instance;
}

} // namespace

CoreServices& coreServices()
{
    if (!current())
        current() = std::make_unique<HeadlessServices>();
    return *current();
}

std::unique_ptr<CoreServices> setServices(std::unique_ptr<CoreServices> replacement)
{
    std::unique_ptr<CoreServices> previous = std::move(current());
    current() = std::move(replacement);
    return previous;
}

void HeadlessServices::DoEvents()
{
    QCoreApplication::processEvents();
}

QString HeadlessServices::AppPath() const
{
    return QCoreApplication::applicationDirPath();
}

QString HeadlessServices::ExeName() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

HeadlessServicesIn::HeadlessServicesIn(QString folder, QString exeName)
    : folder_(std::move(folder))
    , exeName_(std::move(exeName))
{
}

} // namespace ui
