#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QMdiArea;

// The application-wide window instances: every window exists once, named
// after its class, created on first use. Unloading a window from outside runs
// none of its code.
namespace windows {

enum class Kind { MdiChild, TopLevel };

void Register(const QString& name, std::function<QWidget*()> factory, Kind kind = Kind::MdiChild);
bool IsRegistered(const QString& name);

// The instance, created (loaded) when it does not exist yet; nullptr when no
// window of that name is registered.
QWidget* Load(const QString& name);
// The instance when loaded, else nullptr.
QWidget* Find(const QString& name);
template <class T>
T* Find(const QString& name)
{
    return qobject_cast<T*>(Find(name));
}

// Shows the window without modality, loading it first when needed; MDI
// children appear in the frame's MDI area.
QWidget* Show(const QString& name);
void SetWindowState(const QString& name, Qt::WindowState state);
Qt::WindowStates WindowState(const QString& name);

void Unload(const QString& name);
void UnloadAll();
// Whether window was unloaded: it may still exist while a handler of its own
// that yielded has not returned (see BusyScope).
bool IsUnloaded(const QWidget* window);

// The main window's MDI area, which hosts the child windows.
void SetMdiArea(QMdiArea* area);
QMdiArea* MdiArea();

// For tests: forget every registration (instances are unloaded).
void ResetRegistry();

// Held by a window's handler that yields to the event loop. Unloading the
// window meanwhile hides it and drops it from the registry at once; the
// window itself is deleted only after the last such handler has returned, so
// the handler never runs on a deleted window.
class BusyScope
{
public:
    explicit BusyScope(QWidget* window);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Yields to the event loop. False when the window was unloaded meanwhile
    // (closed, or the program is ending): the handler stops there, between
    // two whole steps, and shows nothing more.
    [[nodiscard]] bool Yield() const;
    bool WindowUnloaded() const { return IsUnloaded(window_); }

private:
    QWidget* window_;
};

} // namespace windows
