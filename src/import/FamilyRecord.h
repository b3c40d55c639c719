#pragma once

#include "import/FieldSpan.h"

#include <QString>

#include <string_view>

namespace exchange {

// Records 2 onwards of a family file (96 bytes); every field with its
// trailing blanks removed, as the family tables store it.
struct FamilyRecord {
    static constexpr FieldSpan Producer{1, 3};
    static constexpr FieldSpan Brand{4, 3};
    static constexpr FieldSpan Code{7, 18};
    static constexpr FieldSpan Description{25, 70};

    QString producer;    // SIGLA_PRODUTTORE
    QString brand;       // MARCA_PRODUTTORE
    QString code;        // CODICE
    QString description; // DESCRIZIONE

    static FamilyRecord FromRecord(std::string_view record);
};

} // namespace exchange
