/*
 * Turns fixed-width exchange-file bytes into database values. Decode is used by every text helper.
 * A pure-ASCII field takes the Latin-1 path, and any byte of 0x80 or above sends the whole field
 * through the Windows-1252 decoder. Prices are eleven-digit fields in hundredths, read by
 * ParsePrice and wrapped as QVariant by PriceValue.
 */
#include "import/ExchangeFields.h"

#include "platform/codec/Windows1252.h"

#include <QMetaType>

namespace exchange {
namespace {

const QString& emptyText()
{
    // Built from a literal, so it is empty but not null.
    static const QString empty = QLatin1String("");
    return empty;
}

} // namespace

QString Decode(std::string_view bytes)
{
    // An empty span returns the shared non-null empty text, so a blank field is never a null
    // string.
    if (bytes.empty())
        return emptyText();
    bool ascii = true;
    for (unsigned char c : bytes)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    // Below 0x80, Latin-1 and Windows-1252 agree, so the plain conversion gives the same text.
    if (ascii)
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return codec::fromWindows1252(bytes);
}

std::string_view TrimTrailingBlanks(std::string_view bytes)
{
    size_t n = bytes.size();
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    return bytes.substr(0, n);
}

QString TrimTrailingBlanks(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    // A text that is all blanks also comes back as the non-null empty text.
    return n == 0 ? emptyText() : text.left(n);
}

QString TextField(std::string_view record, FieldSpan span)
{
    return Decode(TrimTrailingBlanks(span.In(record)));
}

QString RawField(std::string_view record, FieldSpan span)
{
    return Decode(span.In(record));
}

PriceStatus ParsePrice(std::string_view field, double& value)
{
    // A field of any other length, such as one cut off at the record's end, is Invalid.
    if (field.size() != 11)
        return PriceStatus::Invalid;
    bool blank = true;
    bool digits = true;
    long long cents = 0;
    // Every character is scanned for both tests: blank only when all eleven are spaces, digits
    // only when all eleven are 0–9. Spaces mixed with digits are Invalid.
    for (char c : field) {
        if (c != ' ')
            blank = false;
        if (c < '0' || c > '9')
            digits = false;
        else
            cents = cents * 10 + (c - '0');
    }
    if (blank)
        return PriceStatus::Blank;
    if (!digits)
        return PriceStatus::Invalid;
    // Whole units in the first nine digits, hundredths in the last two.
    value = double(cents) / 100.0;
    return PriceStatus::Valid;
}

bool PriceValue(std::string_view record, FieldSpan span, QVariant& value)
{
    double number = 0;
    switch (ParsePrice(span.In(record), number)) {
    case PriceStatus::Valid:
        value = QVariant(number);
        return true;
    case PriceStatus::Blank:
        // A typed null keeps the column a double while storing Null.
        value = QVariant(QMetaType::fromType<double>());
        return true;
    case PriceStatus::Invalid:
        break;
    }
    return false;
}

} // namespace exchange
