#pragma once

#include <QString>

#include <functional>

// Every user action runs inside this guard: a failure is shown to the user
// with its own words (the database's or the system's), the mouse pointer is
// reset, and the program keeps running. Returns false when the action failed.
bool RunGuarded(const std::function<void()>& action, const QString& title = {});

// The text of the exception being handled, for messages.
QString CurrentExceptionText();
