#pragma once

#include <QString>

#include <string_view>

namespace exchange {

// The three kinds of exchange file, recognised by the text of bytes 1-20 of
// record 1 with trailing blanks removed, compared exactly (letter case too).
enum class ExchangeKind { Unknown, DiscountFamilies, StatisticalFamilies, PriceList };

inline constexpr int kFamilyRecordLength = 96;
inline constexpr int kPriceListRecordLength = 179;

ExchangeKind KindOfText(const QString& kindText);
// The kind named by a header record (only its first 20 bytes are read).
ExchangeKind KindOfHeader(std::string_view record);

QString KindText(ExchangeKind kind);
// 96 for the family kinds, 179 for price lists, 0 for Unknown.
int RecordLength(ExchangeKind kind);
// The import window's list tab of a kind: 0, 1, 2; -1 for Unknown.
int ListTab(ExchangeKind kind);
ExchangeKind KindOfTab(int tab);

} // namespace exchange
