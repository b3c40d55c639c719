/*
 * Turns any exception into a message: CurrentExceptionText rethrows the active exception to sort
 * it by type, and RunGuarded calls it from its catch-all.
 */
#include "shell/Guard.h"

#include "platform/Failure.h"
#include "platform/ui/Services.h"

#include <exception>

QString CurrentExceptionText()
{
    try {
        // A bare rethrow needs an exception that is being handled right now; if none is,
        // std::terminate is called.
        throw;
    } catch (const Failure& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Errore sconosciuto.");
    }
}

bool RunGuarded(const std::function<void()>& action, const QString& title)
{
    try {
        action();
        return true;
    } catch (...) {
        const QString text = CurrentExceptionText();
        // The pointer is reset before the box appears, so a busy pointer left by the failed action
        // does not stay during the message.
        ui::services().SetScreenMousePointer(ui::vbDefault);
        ui::services().MsgBox(text, ui::vbCritical, title);
        return false;
    }
}
