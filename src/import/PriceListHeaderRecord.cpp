/*
 * Cuts record 1 of a price list into its fields by the spans the header declares: the two dates
 * through DateField, every other field through TextField.
 */
#include "import/PriceListHeaderRecord.h"

#include "import/ExchangeFields.h"

namespace exchange {

PriceListHeaderRecord PriceListHeaderRecord::FromRecord(std::string_view record)
{
    PriceListHeaderRecord r;
    r.kindText = TextField(record, Kind);
    r.producer = TextField(record, Producer);
    r.vat = TextField(record, Vat);
    r.number = TextField(record, Number);
    r.effectiveDate = DateField(record, EffectiveDate);
    r.lastChange = DateField(record, LastChange);
    r.description = TextField(record, Description);
    r.version = TextField(record, Version);
    return r;
}

} // namespace exchange
