/*
 * Splits record 1 of a family file into its kind text, with trailing blanks removed, and its
 * version as stored.
 */
#include "import/FamilyHeaderRecord.h"

#include "import/ExchangeFields.h"

namespace exchange {

FamilyHeaderRecord FamilyHeaderRecord::FromRecord(std::string_view record)
{
    FamilyHeaderRecord r;
    r.kindText = TextField(record, Kind);
    r.version = RawField(record, Version);
    return r;
}

} // namespace exchange
