// Feeds arbitrary bytes to the exchange-file format code as a family file and
// as a price list, and checks what must hold for any input.
#include "import/ArticleRecord.h"
#include "import/ExchangeFields.h"
#include "import/ExchangeFileHeader.h"
#include "import/ExchangeKind.h"
#include "import/FamilyHeaderRecord.h"
#include "import/FamilyRecord.h"
#include "import/PriceListHeaderRecord.h"
#include "import/RecordWalker.h"
#include "platform/codec/Windows1252.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

using namespace exchange;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkText(const QString& text, int width)
{
    require(!text.isNull());
    require(text.size() <= width);
    require(text.isEmpty() || text.back() != QLatin1Char(' '));
}

void walk(const QByteArray& bytes, int length)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    RecordWalker walker(buffer, length);
    qint64 records = 0;
    while (walker.Next()) {
        ++records;
        require(walker.Number() == records);
        const std::string_view record = walker.Record();
        require(int(record.size()) == length);
        require(walker.StoredLength() >= 0 && walker.StoredLength() <= length);
        if (length == kFamilyRecordLength) {
            if (records == 1) {
                const FamilyHeaderRecord h = FamilyHeaderRecord::FromRecord(record);
                checkText(h.kindText, 20);
                require(h.version.size() == 3);
            } else {
                const FamilyRecord f = FamilyRecord::FromRecord(record);
                checkText(f.producer, 3);
                checkText(f.brand, 3);
                checkText(f.code, 18);
                checkText(f.description, 70);
            }
        } else if (records == 1) {
            const PriceListHeaderRecord h = PriceListHeaderRecord::FromRecord(record);
            checkText(h.producer, 3);
            checkText(h.vat, 11);
            checkText(h.description, 30);
            require(KindOfHeader(record) == KindOfText(h.kindText));
        } else {
            ArticleRecord a;
            QString reason;
            if (ArticleRecord::FromRecord(record, a, &reason)) {
                checkText(a.brand, 3);
                checkText(a.statisticFamily, 18);
                require(a.qtyMaximum.size() == 6);
                for (const QVariant* price : {&a.wholesale, &a.retail})
                    require(price->isNull() || (price->toDouble() >= 0 && price->toDouble() < 1e9));
            } else {
                require(!reason.isEmpty());
            }
        }
    }
    require(!walker.HasError());
    // The smallest number of records that reaches the length, at least one.
    const qint64 expected = bytes.isEmpty() ? 1 : (bytes.size() + length - 1) / length;
    require(records == expected);

    QByteArray again = bytes;
    QBuffer second(&again);
    second.open(QIODevice::ReadOnly);
    const ExchangeFileHeader header = ExchangeFileHeader::Read(second, length);
    require(int(header.header.size()) == length);
    require(header.kind == KindOfHeader(header.header));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    walk(bytes, kFamilyRecordLength);
    walk(bytes, kPriceListRecordLength);

    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    // Every byte decodes to one character and back to itself.
    const QString decoded = Decode(view);
    require(decoded.size() == bytes.size());
    require(codec::toWindows1252(decoded) == bytes);

    // Any span, even one beyond the data, decodes without harm.
    if (size >= 2) {
        const FieldSpan span{int(data[0] % 200) + 1, int(data[1] % 40)};
        checkText(TextField(view, span), span.width);
        double value = 0;
        const PriceStatus status = ParsePrice(span.In(view), value);
        require(status != PriceStatus::Valid || (span.In(view).size() == 11 && value >= 0));
    }
    return 0;
}
