/*
 * Splits a family record into producer, brand, code and description by their fixed spans, each
 * with trailing blanks removed.
 */
#include "import/FamilyRecord.h"

#include "import/ExchangeFields.h"

namespace exchange {

FamilyRecord FamilyRecord::FromRecord(std::string_view record)
{
    FamilyRecord r;
    r.producer = TextField(record, Producer);
    r.brand = TextField(record, Brand);
    r.code = TextField(record, Code);
    r.description = TextField(record, Description);
    return r;
}

} // namespace exchange
