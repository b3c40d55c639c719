#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Writes exchange-file records from field values, so a test shows the bytes
// it needs. Text is Windows-1252; every record ends with CR LF.
namespace testkit {

// text left-aligned in width bytes, blank-padded, cut when longer.
QByteArray Field(const QString& text, int width);
// An 11-digit price with two implied decimals (1.5 -> "00000000150").
QString PriceText(double value);

struct FamilyRow {
    QString producer;
    QString brand;
    QString code;
    QString description;
};

QByteArray FamilyHeaderRecord(const QString& kind, const QString& version = QStringLiteral("001"));
QByteArray FamilyRecord(const FamilyRow& row);

struct FamilyFile {
    QString kind = QStringLiteral("FAMIGLIE DI SCONTO");
    QString version = QStringLiteral("001");
    std::vector<FamilyRow> rows;
    bool endMarker = false; // a trailing byte 26
    QByteArray Bytes() const;
};

struct PriceListHeader {
    QString kind = QStringLiteral("LISTINO QUIRA");
    QString producer;
    QString vat = QStringLiteral("01234567890");
    QString number = QStringLiteral("000001");
    QString date = QStringLiteral("20260101");
    QString lastChange = QStringLiteral("20251215");
    QString description;
    QString version = QStringLiteral("002");
};

struct Article {
    QString brand;
    QString product;
    QString ean;
    QString description;
    QString qtyCarton = QStringLiteral("00001");
    QString qtyMultiple = QStringLiteral("00001");
    QString qtyMinimum = QStringLiteral("00001");
    QString qtyMaximum = QStringLiteral("000000");
    QString leadTime = QStringLiteral("A");
    QString wholesale = QStringLiteral("00000001000"); // 11 characters as stored
    QString retail = QStringLiteral("00000002000");
    QString multiplier = QStringLiteral("000001");
    QString currency = QStringLiteral("EUR");
    QString unit = QStringLiteral("PZ");
    QString composite = QStringLiteral("0");
    QString status = QStringLiteral("N");
    QString changeDate = QStringLiteral("20251201");
    QString discountFamily;
    QString statisticFamily;
};

QByteArray PriceListHeaderRecord(const PriceListHeader& header);
QByteArray ArticleRecord(const Article& article);

struct PriceListFile {
    PriceListHeader header;
    std::vector<Article> articles;
    bool endMarker = false;
    QByteArray Bytes() const;
};

// Writes bytes to path; returns false on failure.
bool WriteFile(const QString& path, const QByteArray& bytes);

} // namespace testkit
