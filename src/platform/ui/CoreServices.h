#pragma once

#include <QString>

#include <memory>

// The part of the runtime services that needs no display: yielding to the
// event loop and the program's own folder and name. Domain code (readers,
// look-ups, the settings file, the database routines) uses only this, so it
// links Qt Core alone; questions to the user reach it through its own small
// interfaces. The windows use the whole services (Services.h), which extend
// these.
namespace ui {

class CoreServices
{
public:
    virtual ~CoreServices() = default;

    virtual void DoEvents() = 0;
    // The program's folder without a trailing separator, and its file name
    // without extension.
    virtual QString AppPath() const = 0;
    virtual QString ExeName() const = 0;
};

// The services in use: those installed last, else the headless ones.
CoreServices& coreServices();
// Installs a new implementation (headless, or the whole services); returns
// the previous one.
std::unique_ptr<CoreServices> setServices(std::unique_ptr<CoreServices> replacement);

// The services of a program without windows: the application's event loop,
// folder and file name.
class HeadlessServices : public CoreServices
{
public:
    void DoEvents() override;
    QString AppPath() const override;
    QString ExeName() const override;
};

// The headless services of a tool whose settings file lies in a folder of
// its own instead of beside it, under the name it stands for.
class HeadlessServicesIn : public HeadlessServices
{
public:
    HeadlessServicesIn(QString folder, QString exeName);
    QString AppPath() const override { return folder_; }
    QString ExeName() const override { return exeName_; }

private:
    QString folder_;
    QString exeName_;
};

} // namespace ui
