#include "shell/Windows.h"

#include "platform/ui/Services.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <map>

namespace windows {
namespace {

constexpr const char* kUnloaded = "vqUnloaded";

struct Entry {
    std::function<QWidget*()> factory;
    Kind kind = Kind::MdiChild;
    QPointer<QWidget> instance;
    QPointer<QMdiSubWindow> frame;
    // A window's load may yield (a long first fill); meanwhile there is no
    // instance yet, and a second click on its opener must not start another.
    bool loading = false;
    bool unloadedWhileLoading = false;
};

std::map<QString, Entry>& registry()
{
    static std::map<QString, Entry> entries;
    return entries;
}

// Windows with a handler under way, and what to delete when the last ends.
std::map<QWidget*, int>& busyCounts()
{
    static std::map<QWidget*, int> counts;
    return counts;
}

std::map<QWidget*, QPointer<QWidget>>& pendingDeletes()
{
    static std::map<QWidget*, QPointer<QWidget>> pending;
    return pending;
}

QPointer<QMdiArea>& mdiArea()
{
    static QPointer<QMdiArea> area;
    return area;
}

Entry* entryFor(const QString& name)
{
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

// The widget whose window state counts: the MDI frame when there is one.
QWidget* stateWidget(Entry& e)
{
    if (e.frame)
        return e.frame;
    return e.instance;
}

} // namespace

void Register(const QString& name, std::function<QWidget*()> factory, Kind kind)
{
    Entry& e = registry()[name];
    e.factory = std::move(factory);
    e.kind = kind;
}

bool IsRegistered(const QString& name)
{
    return entryFor(name) != nullptr;
}

QWidget* Load(const QString& name)
{
    Entry* e = entryFor(name);
    if (!e)
        return nullptr;
    if (!e->instance) {
        if (e->loading)
            return nullptr;
        e->loading = true;
        e->unloadedWhileLoading = false;
        QWidget* w = nullptr;
        try {
            w = e->factory();
        } catch (...) {
            if (Entry* again = entryFor(name))
                again->loading = false;
            throw;
        }
        e = entryFor(name);
        if (!e) {
            w->deleteLater();
            return nullptr;
        }
        e->loading = false;
        if (e->unloadedWhileLoading) {
            // Closed by another opener before its load ended: it never shows.
            w->setProperty(kUnloaded, true);
            w->hide();
            w->deleteLater();
            return nullptr;
        }
        w->setObjectName(name);
        e->instance = w;
        if (e->kind == Kind::MdiChild && mdiArea()) {
            // The frame joins the area before it takes the window, so that a
            // window placing its frame when it gets it (on its parent change)
            // is not placed again by the area afterwards.
            auto* frame = new QMdiSubWindow;
            frame->setAttribute(Qt::WA_DeleteOnClose);
            mdiArea()->addSubWindow(frame);
            frame->setWidget(w);
            // Maximized in a small main window too, the frame keeps the
            // least size at which its window's layout holds; the area
            // scrolls to what lies beyond.
            frame->setMinimumSize(frame->minimumSizeHint());
            // Restored from maximized, the frame shows the window's designed size.
            if (w->sizeHint().isValid())
                frame->resize(frame->sizeHint());
            e->frame = frame;
        }
    }
    return e->instance;
}

QWidget* Find(const QString& name)
{
    Entry* e = entryFor(name);
    return e ? e->instance.data() : nullptr;
}

QWidget* Show(const QString& name)
{
    QWidget* w = Load(name);
    if (!w)
        return nullptr;
    Entry* e = entryFor(name);
    if (e->frame) {
        e->frame->show();
        w->show();
        mdiArea()->setActiveSubWindow(e->frame);
    } else {
        w->show();
        w->raise();
    }
    return w;
}

void SetWindowState(const QString& name, Qt::WindowState state)
{
    Entry* e = entryFor(name);
    if (!e || !e->instance)
        return;
    QWidget* w = stateWidget(*e);
    switch (state) {
    case Qt::WindowMinimized: w->showMinimized(); break;
    case Qt::WindowMaximized: w->showMaximized(); break;
    default: w->showNormal(); break;
    }
}

Qt::WindowStates WindowState(const QString& name)
{
    Entry* e = entryFor(name);
    if (!e || !e->instance)
        return Qt::WindowNoState;
    return stateWidget(*e)->windowState();
}

void Unload(const QString& name)
{
    Entry* e = entryFor(name);
    if (e && !e->instance && e->loading)
        e->unloadedWhileLoading = true;
    if (!e || !e->instance)
        return;
    // No close or unload handler of the window runs. The objects are deleted
    // once control returns to the event loop, since a window may be unloaded
    // from inside one of its own handlers; from now on a new instance is made
    // on the next use.
    QWidget* w = e->instance;
    QMdiSubWindow* frame = e->frame;
    w->setProperty(kUnloaded, true);
    e->instance = nullptr;
    e->frame = nullptr;
    QWidget* doomed = frame ? static_cast<QWidget*>(frame) : w;
    if (frame) {
        if (QMdiArea* area = mdiArea())
            area->removeSubWindow(frame);
    }
    doomed->hide();
    if (busyCounts().count(w))
        pendingDeletes()[w] = doomed;
    else
        doomed->deleteLater();
}

void UnloadAll()
{
    for (auto& [name, entry] : registry())
        Unload(name);
}

bool IsUnloaded(const QWidget* window)
{
    return window && window->property(kUnloaded).toBool();
}

void SetMdiArea(QMdiArea* area)
{
    mdiArea() = area;
}

QMdiArea* MdiArea()
{
    return mdiArea();
}

BusyScope::BusyScope(QWidget* window)
    : window_(window)
{
    ++busyCounts()[window_];
}

bool BusyScope::Yield() const
{
    ui::services().DoEvents();
    return !WindowUnloaded();
}

BusyScope::~BusyScope()
{
    auto it = busyCounts().find(window_);
    if (--it->second > 0)
        return;
    busyCounts().erase(it);
    auto pending = pendingDeletes().find(window_);
    if (pending == pendingDeletes().end())
        return;
    if (pending->second)
        pending->second->deleteLater();
    pendingDeletes().erase(pending);
}

void ResetRegistry()
{
    UnloadAll();
    registry().clear();
}

} // namespace windows
