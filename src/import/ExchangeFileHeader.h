#pragma once

#include "import/ExchangeKind.h"
#include "import/FamilyHeaderRecord.h"
#include "import/FamilyRecord.h"
#include "import/PriceListHeaderRecord.h"

#include <QString>

#include <optional>
#include <string>

class QIODevice;

namespace exchange {

// The opening records of an exchange file, read with the layout of the list
// that asks (96 bytes for the family lists, 179 for the price lists): record
// 1, and record 2 for the family layout, whose producer names the file's
// producer. Only these records are read, never the whole file.
struct ExchangeFileHeader {
    ExchangeKind kind = ExchangeKind::Unknown; // from record 1
    std::string header;      // record 1, blank-padded to the record length
    int headerStoredLength = 0; // bytes of record 1 the file really holds
    std::string second;      // record 2 (family layout only), blank-padded; empty when absent

    FamilyHeaderRecord Family() const { return FamilyHeaderRecord::FromRecord(header); }
    PriceListHeaderRecord PriceList() const { return PriceListHeaderRecord::FromRecord(header); }
    // Record 2 of a family file; all fields empty when the file has none.
    FamilyRecord FirstFamily() const { return FamilyRecord::FromRecord(second); }

    static ExchangeFileHeader Read(QIODevice& device, int recordLength);
    // Opens and reads path; nothing when the file cannot be opened (error set).
    static std::optional<ExchangeFileHeader> ReadFile(const QString& path, int recordLength,
                                                      QString* error = nullptr);
};

} // namespace exchange
