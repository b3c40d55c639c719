/*
 * Reads cell texts as numbers or dates and shows them through a column's format. apply picks the
 * path from the pattern: "Medium Date" goes through parseDate and mediumDate, and a pattern of
 * only '#', '0', ',' and '.' goes through parseNumber and numberPattern. Any other pattern, or a
 * text that does not read, is returned unchanged. The QAnyStringView parseNumber reads plain
 * Latin-1 decimals itself and hands everything else to the QString one.
 */
#include "platform/grid/CellFormat.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <type_traits>

#include <cmath>

namespace grid::format {

std::optional<double> parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    // The C locale refuses "12,5"; with exactly one comma and no dot, the comma is taken as the
    // decimal point, giving 12.5. "1,2,3" has two commas and is not retried.
    if (!ok && t.count(u',') == 1 && !t.contains(u'.')) {
        QString dotted = t;
        dotted.replace(u',', u'.');
        v = QLocale::c().toDouble(dotted, &ok);
    }
    // A text that reads as infinity or NaN is refused like one that does not read.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> parseNumber(QAnyStringView text)
{
    // Only a Latin-1 view is read here. UTF-8 and UTF-16 views give nullopt and take the QString
    // path below.
    const std::optional<double> plain = text.visit([](auto v) -> std::optional<double> {
        if constexpr (std::is_same_v<decltype(v), QLatin1StringView>) {
            const char* const begin = v.data();
            const char* const end = begin + v.size();
            const auto digits = [end](const char* p) {
                while (p < end && *p >= '0' && *p <= '9')
                    ++p;
                return p;
            };
            // Only a leading '-' is allowed here. A '+', blanks or an exponent fail, and the
            // QString overload decides.
            const char* p = begin < end && *begin == '-' ? begin + 1 : begin;
            const char* q = digits(p);
            if (q == p)
                return std::nullopt;
            if (q < end && *q == '.') {
                const char* f = q + 1;
                q = digits(f);
                if (q == f)
                    return std::nullopt;
            }
            double value = 0;
            const auto [last, error] = std::from_chars(begin, end, value);
            // q != end means characters follow the digits, e.g. "12.5x" or "12,5"; those are
            // retried by the QString reading.
            if (q != end || error != std::errc{} || last != end || !std::isfinite(value))
                return std::nullopt;
            return value;
        } else {
            return std::nullopt;
        }
    });
    return plain ? plain : parseNumber(text.toString());
}

std::optional<QDate> parseDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 10)
        return std::nullopt;
    const QString head = t.left(10);
    // Whatever follows the ten characters must begin with a blank or 'T': "2006-01-31 10:00"
    // reads, "2006-01-310" does not.
    if (t.size() > 10 && t[10] != u' ' && t[10] != u'T')
        return std::nullopt;
    QDate d;
    // The separator positions pick the layout. A head fitting neither, or a day that does not
    // exist, leaves d invalid.
    if (head[4] == u'-' && head[7] == u'-')
        d = QDate::fromString(head, QStringLiteral("yyyy-MM-dd"));
    else if (head[2] == u'/' && head[5] == u'/')
        d = QDate::fromString(head, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

namespace {

QString mediumDate(const QDate& d)
{
    // d.month() is 1-12 here, since only valid dates reach this.
    static const char* const months[] = {"gen", "feb", "mar", "apr", "mag", "giu",
                                         "lug", "ago", "set", "ott", "nov", "dic"};
    return QStringLiteral("%1-%2-%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year());
}

bool isNumberPattern(const QString& pattern)
{
    if (pattern.isEmpty())
        return false;
    for (QChar c : pattern)
        if (c != u'#' && c != u'0' && c != u',' && c != u'.')
            return false;
    // More than one '.' makes it no number pattern, so "#.#.#" is shown as text.
    return pattern.count(u'.') <= 1;
}

QString numberPattern(double value, const QString& pattern)
{
    const qsizetype point = pattern.indexOf(u'.');
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = intPart.contains(u',');
    // At least one integer digit, so 0.5 shows "0,5" rather than ",5".
    const int minInt = std::max<int>(1, int(intPart.count(u'0')));
    const int maxFrac = int(fracPart.count(u'#') + fracPart.count(u'0'));
    const int minFrac = int(fracPart.count(u'0'));

    // Worked example: 1234.5 with "#,###.##" has maxFrac 2 and minFrac 0, so digits is "1234.50".
    // The trailing zero is chopped to leave frac "5", and grouping turns whole into "1.234",
    // giving "1.234,5".
    QString digits = QString::number(std::fabs(value), 'f', maxFrac);
    QString whole = digits;
    QString frac;
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0) {
        whole = digits.left(dot);
        frac = digits.mid(dot + 1);
    }
    while (frac.size() > minFrac && frac.endsWith(u'0'))
        frac.chop(1);
    while (whole.size() < minInt)
        whole.prepend(u'0');
    // Dots are inserted from the right, so each insertion leaves the positions still to come
    // unchanged.
    if (grouping)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u'.');
    const auto nonZero = [](const QString& s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    };
    // The sign is kept only when a digit shown is non-zero: -0.001 with "0" shows "0", not "-0".
    const bool negative = value < 0 && (nonZero(whole) || nonZero(frac));
    QString out = negative ? QStringLiteral("-") + whole : whole;
    if (!frac.isEmpty())
        out += u',' + frac;
    return out;
}

} // namespace

QString apply(const QString& text, const QString& pattern)
{
    if (pattern.isEmpty())
        return text;
    if (pattern.compare(QLatin1String("Medium Date"), Qt::CaseInsensitive) == 0) {
        const auto d = parseDate(text);
        return d ? mediumDate(*d) : text;
    }
    if (isNumberPattern(pattern)) {
        const auto v = parseNumber(text);
        return v ? numberPattern(*v, pattern) : text;
    }
    return text;
}

} // namespace grid::format
