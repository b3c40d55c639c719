#pragma once

#include "import/FieldSpan.h"

#include <QString>

#include <string_view>

namespace exchange {

// Record 1 of a family file (96 bytes).
struct FamilyHeaderRecord {
    static constexpr FieldSpan Kind{1, 20};
    static constexpr FieldSpan Version{21, 3};

    QString kindText; // trailing blanks removed
    QString version;  // as stored

    static FamilyHeaderRecord FromRecord(std::string_view record);
};

} // namespace exchange
