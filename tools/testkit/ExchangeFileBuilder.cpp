/*
 * Builds fixed-width exchange records. Each field is converted to Windows-1252, then cut or padded
 * with blanks to its width. The fields are joined and closed with CR LF. The file types put a
 * header record first, then one record per row or article, and byte 26 last when endMarker is set.
 */
#include "testkit/ExchangeFileBuilder.h"

#include "platform/codec/Windows1252.h"

#include <QFile>

#include <cmath>

namespace testkit {

QByteArray Field(const QString& text, int width)
{
    // Example: "ABC" at width 5 gives "ABC  ", and "ABCDEF" at width 3 gives "ABC".
    QByteArray bytes = codec::toWindows1252(text).left(width);
    bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

QString PriceText(double value)
{
    // llround rounds to whole cents: 12.34 gives 1234, padded to "00000001234".
    const long long cents = std::llround(value * 100.0);
    return QStringLiteral("%1").arg(cents, 11, 10, QLatin1Char('0'));
}

QByteArray FamilyHeaderRecord(const QString& kind, const QString& version)
{
    // 20 + 3 + 71 = 94 characters, the same width as a FamilyRecord.
    return Field(kind, 20) + Field(version, 3) + Field(QString(), 71) + "\r\n";
}

QByteArray FamilyRecord(const FamilyRow& row)
{
    return Field(row.producer, 3) + Field(row.brand, 3) + Field(row.code, 18) + Field(row.description, 70) + "\r\n";
}

QByteArray FamilyFile::Bytes() const
{
    QByteArray out = FamilyHeaderRecord(kind, version);
    for (const FamilyRow& r : rows)
        out += FamilyRecord(r);
    if (endMarker)
        out += char(26);
    return out;
}

QByteArray PriceListHeaderRecord(const PriceListHeader& h)
{
    // The widths add up to 177 characters, so with CR LF each record is 179 bytes.
    return Field(h.kind, 20) + Field(h.producer, 3) + Field(h.vat, 11) + Field(h.number, 6) + Field(h.date, 8)
           + Field(h.lastChange, 8) + Field(h.description, 30) + Field(QString(), 39) + Field(h.version, 3)
           + Field(QString(), 49) + "\r\n";
}

QByteArray ArticleRecord(const Article& a)
{
    // These widths also add up to 177, so an article record matches the header length.
    return Field(a.brand, 3) + Field(a.product, 16) + Field(a.ean, 13) + Field(a.description, 43)
           + Field(a.qtyCarton, 5) + Field(a.qtyMultiple, 5) + Field(a.qtyMinimum, 5) + Field(a.qtyMaximum, 6)
           + Field(a.leadTime, 1) + Field(a.wholesale, 11) + Field(a.retail, 11) + Field(a.multiplier, 6)
           + Field(a.currency, 3) + Field(a.unit, 3) + Field(a.composite, 1) + Field(a.status, 1)
           + Field(a.changeDate, 8) + Field(a.discountFamily, 18) + Field(a.statisticFamily, 18) + "\r\n";
}

QByteArray PriceListFile::Bytes() const
{
    QByteArray out = PriceListHeaderRecord(header);
    // Room for the header, every article at 179 bytes, and the optional end byte.
    out.reserve(qsizetype(179 * (articles.size() + 1) + 1));
    for (const Article& a : articles)
        out += ArticleRecord(a);
    if (endMarker)
        out += char(26);
    return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // True only when the file opened and every byte was written.
    return f.write(bytes) == bytes.size();
}

} // namespace testkit
