#pragma once

#include <QString>

#include <cstdint>

// What the readers need to know of the import window: its current tab
// (tIndex: 0 discount families, 1 statistical families, 2 price lists,
// 3 producers) and its caption, the title of the family question.
class ImportWindowState
{
public:
    virtual ~ImportWindowState() = default;
    virtual std::int16_t CurrentTab() const = 0;
    virtual QString Caption() const = 0;
};
