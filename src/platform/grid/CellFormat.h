#pragma once

#include <QDate>
#include <QAnyStringView>
#include <QString>

#include <optional>

// How the grid reads and shows cell texts. Cells always hold text; a column
// format changes only what is shown.
namespace grid::format {

// A number written with '.' as decimal point (or ',' when it is the only
// separator), blanks around it allowed.
std::optional<double> parseNumber(const QString& text);
// The same reading of a cell's text, without making a QString of a plain
// Latin-1 decimal ("-12.50", as a bound price reads).
std::optional<double> parseNumber(QAnyStringView text);

// A date written YYYY-MM-DD or DD/MM/YYYY, optionally followed by a time.
std::optional<QDate> parseDate(const QString& text);

// The text as the column format shows it, with Italian separators:
//  - "Medium Date": 31-gen-2006;
//  - number patterns such as "#,###.##", "#,###", "000": ',' in the pattern
//    groups thousands (shown '.'), '.' marks the decimals (shown ','), '0'
//    forces a digit, '#' shows one only when needed.
// A text the format cannot read is shown as it is.
QString apply(const QString& text, const QString& pattern);

} // namespace grid::format
