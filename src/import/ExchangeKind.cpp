/*
 * Maps each exchange kind to and from its header text, record length and list tab in the import
 * window. KindOfHeader reads bytes 1-20 of a record and KindOfText compares that text exactly with
 * the three constant texts, so any other text gives Unknown. KindText undoes KindOfText, and
 * KindOfTab undoes ListTab, for the three known kinds. Unknown maps to an empty text, a record
 * length of 0 and tab -1.
 */
#include "import/ExchangeKind.h"

#include "import/ExchangeFields.h"

namespace exchange {
namespace {

const QString kDiscountText = QStringLiteral("FAMIGLIE DI SCONTO");
const QString kStatisticText = QStringLiteral("FAMIGLIE STATISTICHE");
const QString kPriceListText = QStringLiteral("LISTINO QUIRA");

} // namespace

ExchangeKind KindOfText(const QString& kindText)
{
    if (kindText == kDiscountText)
        return ExchangeKind::DiscountFamilies;
    if (kindText == kStatisticText)
        return ExchangeKind::StatisticalFamilies;
    if (kindText == kPriceListText)
        return ExchangeKind::PriceList;
    return ExchangeKind::Unknown;
}

ExchangeKind KindOfHeader(std::string_view record)
{
    // FieldSpan{1, 20} is the same span as FamilyHeaderRecord::Kind; the span is cut at the
    // record's end, so a short record is matched on the bytes it has.
    return KindOfText(TextField(record, FieldSpan{1, 20}));
}

QString KindText(ExchangeKind kind)
{
    switch (kind) {
    case ExchangeKind::DiscountFamilies:
        return kDiscountText;
    case ExchangeKind::StatisticalFamilies:
        return kStatisticText;
    case ExchangeKind::PriceList:
        return kPriceListText;
    case ExchangeKind::Unknown:
        break;
    }
    return QString();
}

int RecordLength(ExchangeKind kind)
{
    switch (kind) {
    case ExchangeKind::DiscountFamilies:
    case ExchangeKind::StatisticalFamilies:
        return kFamilyRecordLength;
    case ExchangeKind::PriceList:
        return kPriceListRecordLength;
    case ExchangeKind::Unknown:
        break;
    }
    return 0;
}

int ListTab(ExchangeKind kind)
{
    switch (kind) {
    case ExchangeKind::DiscountFamilies:
        return 0;
    case ExchangeKind::StatisticalFamilies:
        return 1;
    case ExchangeKind::PriceList:
        return 2;
    case ExchangeKind::Unknown:
        break;
    }
    return -1;
}

ExchangeKind KindOfTab(int tab)
{
    // Tabs 0, 1 and 2 give the kinds back; any other tab, -1 included, gives Unknown.
    switch (tab) {
    case 0:
        return ExchangeKind::DiscountFamilies;
    case 1:
        return ExchangeKind::StatisticalFamilies;
    case 2:
        return ExchangeKind::PriceList;
    default:
        return ExchangeKind::Unknown;
    }
}

} // namespace exchange
