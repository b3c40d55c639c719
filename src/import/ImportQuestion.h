#pragma once

#include <QString>

// Asks the user a Yes/No question (the overwrite questions of the readers).
// The import window answers through its message box; tests and tools answer
// in code.
class ImportQuestion
{
public:
    virtual ~ImportQuestion() = default;
    // True on Yes. An empty title means a box without a title of its own.
    virtual bool AskYesNo(const QString& prompt, const QString& title) = 0;
};
