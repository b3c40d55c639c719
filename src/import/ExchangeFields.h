#pragma once

#include "import/FieldSpan.h"

#include <QString>
#include <QVariant>

#include <string_view>

// Decoding of exchange-file fields. The bytes are Windows-1252; every text
// comes back as Unicode and never as a null string, because a blank field is
// stored as the empty text, not as a database Null.
namespace exchange {

// The byte that marks the end of the data.
inline constexpr char kEndMarker = char(26);

// Bytes decoded as they are.
QString Decode(std::string_view bytes);

// Text field: trailing blanks removed, leading blanks kept.
QString TextField(std::string_view record, FieldSpan span);
// Raw field: every character, padding included.
QString RawField(std::string_view record, FieldSpan span);
// Dates stay YYYYMMDD text; a date field is a text field.
inline QString DateField(std::string_view record, FieldSpan span) { return TextField(record, span); }

// The text with its trailing blanks removed (leading blanks kept).
QString TrimTrailingBlanks(const QString& text);
std::string_view TrimTrailingBlanks(std::string_view bytes);

enum class PriceStatus { Blank, Valid, Invalid };

// A price is 11 digits with two implied decimals: 00000000150 is 1.50.
// Eleven blanks are no price; anything else that is not eleven digits is
// Invalid. value is set only for Valid.
PriceStatus ParsePrice(std::string_view field, double& value);

// The price as a database value: a double, or a Null double when blank.
// Returns false when the field is Invalid.
bool PriceValue(std::string_view record, FieldSpan span, QVariant& value);

} // namespace exchange
