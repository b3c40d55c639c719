/*
 * Decodes one price-list article record into the values stored for it. The two prices are checked
 * first; then each text, raw and date field is taken from its fixed byte span.
 */
#include "import/ArticleRecord.h"

#include "import/ExchangeFields.h"

namespace exchange {
namespace {

QString badPrice(const char* what, std::string_view record, FieldSpan span)
{
    return QStringLiteral("il %1 \"%2\" non è un numero di 11 cifre")
        .arg(QLatin1String(what), Decode(span.In(record)));
}

} // namespace

bool ArticleRecord::FromRecord(std::string_view record, ArticleRecord& out, QString* reason)
{
    // The prices come first, so a refused record leaves every text field of out as it was,
    // although wholesale may already hold the new price.
    if (!PriceValue(record, Wholesale, out.wholesale)) {
        if (reason)
            *reason = badPrice("prezzo grossista", record, Wholesale);
        return false;
    }
    if (!PriceValue(record, Retail, out.retail)) {
        if (reason)
            *reason = badPrice("prezzo pubblico", record, Retail);
        return false;
    }
    // None of these field readers can fail, so after both prices pass the record is always
    // accepted.
    out.brand = TextField(record, Brand);
    out.product = TextField(record, Product);
    out.ean = TextField(record, Ean);
    out.description = TextField(record, Description);
    out.qtyCarton = RawField(record, QtyCarton);
    out.qtyMultiple = RawField(record, QtyMultiple);
    out.qtyMinimum = RawField(record, QtyMinimum);
    out.qtyMaximum = RawField(record, QtyMaximum);
    out.leadTime = TextField(record, LeadTime);
    out.multiplier = RawField(record, Multiplier);
    out.currency = TextField(record, Currency);
    out.unit = TextField(record, Unit);
    out.composite = RawField(record, Composite);
    out.status = TextField(record, Status);
    out.changeDate = DateField(record, ChangeDate);
    out.discountFamily = TextField(record, DiscountFamily);
    out.statisticFamily = TextField(record, StatisticFamily);
    return true;
}

} // namespace exchange
