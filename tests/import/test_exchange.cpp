// The exchange-file format: the record walk, field decoding, kinds, headers.
#include "import/ArticleRecord.h"
#include "import/ExchangeFields.h"
#include "import/ExchangeFileHeader.h"
#include "import/ExchangeKind.h"
#include "import/RecordWalker.h"
#include "testkit/ExchangeFileBuilder.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace exchange;

namespace {

// What one walk saw: count is the walker's number for the last record, lastStored how many of its
// bytes came from the file, and last the record text as the walker returned it, padding included.
// Only the last record is kept, because the cases below check how a file ends.
struct Walked {
    qint64 count = 0;
    int lastStored = 0;
    bool lastStartsWithMarker = false;
    std::string last;
};

// Takes the bytes by value so the QBuffer has its own array to point at for the whole walk. Each
// Next() overwrites the fields, so after the loop they describe the final record. The walk fails
// the calling test if the walker reports an error once Next() returns false.
Walked walk(QByteArray bytes, int recordLength)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    RecordWalker walker(buffer, recordLength);
    Walked w;
    while (walker.Next()) {
        w.count = walker.Number();
        w.lastStored = walker.StoredLength();
        w.lastStartsWithMarker = walker.StartsWithEndMarker();
        w.last.assign(walker.Record());
    }
    EXPECT_FALSE(walker.HasError());
    return w;
}

// A price-list file of one header record and n articles, all of brand AB1, with products P0, P1
// and so on. So articles(2) is three records of 179 bytes, as the first case below counts.
QByteArray articles(int n)
{
    testkit::PriceListFile f;
    f.header.producer = QStringLiteral("ABC");
    for (int i = 0; i < n; ++i)
        f.articles.push_back({.brand = QStringLiteral("AB1"), .product = QStringLiteral("P%1").arg(i)});
    return f.Bytes();
}

// Each case gives the bytes, the record length to walk them with, and what the last record should
// look like. For example, "one byte more" is 97 bytes at length 96: one full record, then a second
// that stores 1 byte and is padded with 95 spaces. "empty file" still yields one record, with
// nothing stored. A trailing byte 26 becomes a record of its own, flagged by StartsWithEndMarker.
TEST(RecordWalk, CountsRecordsByTheFileLength)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int length;
        qint64 records;
        int lastStored;
        bool lastIsMarker;
    };
    // One header record and one family row make two 96-byte records, so with byte 26 appended the
    // walk counts three.
    const QByteArray twoFamilies =
        testkit::FamilyFile{.rows = {{"ABC", "AB1", "F1", "Uno"}}}.Bytes(); // 192 bytes
    const std::vector<Case> cases = {
        {"price list of 3 records", articles(2), 179, 3, 179, false},
        {"same with byte 26", articles(2) + char(26), 179, 4, 1, true},
        {"family file with byte 26", twoFamilies + char(26), 96, 3, 1, true},
        {"empty file", QByteArray(), 179, 1, 0, false},
        {"one byte", QByteArray("L"), 96, 1, 1, false},
        {"exactly one record", QByteArray(96, 'x'), 96, 1, 96, false},
        {"one byte more", QByteArray(97, 'x'), 96, 2, 1, false},
        {"line end missing", articles(1).chopped(2), 179, 2, 177, false},
    };
    // SCOPED_TRACE names the case in any failure message, since all the cases share one set of
    // EXPECTs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walked w = walk(c.bytes, c.length);
        EXPECT_EQ(w.count, c.records);
        EXPECT_EQ(w.lastStored, c.lastStored);
        EXPECT_EQ(w.lastStartsWithMarker, c.lastIsMarker);
        // Every record comes back at the full length, whatever the file held.
        EXPECT_EQ(int(w.last.size()), c.length) << "a partial record is padded to its length";
        // The tail past the stored bytes must be spaces only. For "line end missing", the file
        // loses its last two bytes, so the second article stores 177 of its 179 bytes and ends in
        // two spaces.
        EXPECT_EQ(w.last.substr(size_t(c.lastStored)), std::string(size_t(c.length - c.lastStored), ' '));
    }
}

// That is 40000 full records of 96 bytes and one record of a single byte, so 40001 in all. This is
// more than 32767, the largest signed 16-bit value, so the count must be held in a wider type.
TEST(RecordWalk, CountsPastSixteenBits)
{
    const Walked w = walk(QByteArray(96 * 40000 + 1, ' '), 96);
    EXPECT_EQ(w.count, 40001);
}

TEST(Fields, TextRawAndDates)
{
    // Forty bytes laid out as five fields: 1–16 "ABC" padded, 17–21 "  ABC", 22–26 "00012", 27–34
    // a date, and 35–40 blanks. Field positions below are {first byte counted from 1, length}.
    const std::string record = "ABC             " "  ABC" "00012" "20260131" "      ";
    // TextField drops the trailing spaces but keeps leading ones, as the next line shows. RawField
    // returns the bytes exactly as stored.
    EXPECT_EQ(TextField(record, {1, 16}), "ABC");
    EXPECT_EQ(TextField(record, {17, 5}), "  ABC");
    EXPECT_EQ(RawField(record, {22, 5}), "00012");
    EXPECT_EQ(RawField(record, {1, 5}), "ABC  ");
    EXPECT_EQ(DateField(record, {27, 8}), "20260131");
    const QString blank = TextField(record, {35, 6});
    EXPECT_TRUE(blank.isEmpty());
    EXPECT_FALSE(blank.isNull()) << "a blank field is the empty text, never Null";
    // A field that starts past byte 40 still gives a non-null value rather than failing.
    EXPECT_FALSE(TextField(record, {100, 3}).isNull()) << "beyond the record";
}

TEST(Fields, DecodesWindows1252)
{
    // 0x80 euro, 0xE0 a grave, 0xE8 e grave, 0x92 right single quote.
    const std::string record = "\x80 1,50 citt\xE0 \xE8 l\x92" "altro  ";
    // The field spans the whole record, so its two trailing spaces are dropped from the expected
    // text.
    EXPECT_EQ(TextField(record, {1, int(record.size())}), QString::fromUtf8("€ 1,50 città è l’altro"));
}

// A valid price is exactly eleven digits, and the last two are cents, so "00001234567" reads
// 12345.67. All blanks is Blank. Any space among digits, a sign, a comma, a letter or a ten-digit
// field is Invalid.
TEST(Fields, Prices)
{
    struct Case {
        const char* field;
        PriceStatus status;
        double value;
    };
    const std::vector<Case> cases = {
        {"00000000150", PriceStatus::Valid, 1.5},
        {"00000000099", PriceStatus::Valid, 0.99},
        {"00000000000", PriceStatus::Valid, 0.0},
        {"99999999999", PriceStatus::Valid, 999999999.99},
        {"00001234567", PriceStatus::Valid, 12345.67},
        {"           ", PriceStatus::Blank, 0},
        {"0000000015 ", PriceStatus::Invalid, 0},
        {" 0000000015", PriceStatus::Invalid, 0},
        {"0000000001X", PriceStatus::Invalid, 0},
        {"-0000000150", PriceStatus::Invalid, 0},
        {"0000000,150", PriceStatus::Invalid, 0},
        {"0000000150", PriceStatus::Invalid, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The value starts at -1 so that a parse which never writes it cannot pass for 0.0. It is
        // checked only for Valid cases.
        double value = -1;
        EXPECT_EQ(ParsePrice(c.field, value), c.status);
        if (c.status == PriceStatus::Valid)
            EXPECT_EQ(value, c.value);
    }
    // PriceValue accepts an all-blank field and gives a null QVariant. The QVariant still carries
    // the double type, so the column receives a typed null.
    QVariant v;
    ASSERT_TRUE(PriceValue("           ", {1, 11}, v));
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(v.metaType(), QMetaType::fromType<double>());
}

// Matching of the kind text is exact: a change of case, a leading space or a shorter prefix all
// give Unknown, as does empty text.
TEST(Kinds, RecognisedExactly)
{
    struct Case {
        const char* text;
        ExchangeKind kind;
    };
    const std::vector<Case> cases = {
        {"FAMIGLIE DI SCONTO", ExchangeKind::DiscountFamilies},
        {"FAMIGLIE STATISTICHE", ExchangeKind::StatisticalFamilies},
        {"LISTINO QUIRA", ExchangeKind::PriceList},
        {"listino quira", ExchangeKind::Unknown},
        {"Listino Quira", ExchangeKind::Unknown},
        {" LISTINO QUIRA", ExchangeKind::Unknown},
        {"LISTINO", ExchangeKind::Unknown},
        {"", ExchangeKind::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The kind text is padded to 20 bytes and followed by 76 spaces, making a 96-byte header
        // record.
        const QByteArray header = testkit::Field(QString::fromLatin1(c.text), 20) + QByteArray(76, ' ');
        EXPECT_EQ(KindOfHeader(std::string_view(header.constData(), size_t(header.size()))), c.kind);
    }
    // For each known kind, KindText and ListTab map back to the same kind through KindOfText and
    // KindOfTab.
    for (ExchangeKind k : {ExchangeKind::DiscountFamilies, ExchangeKind::StatisticalFamilies, ExchangeKind::PriceList}) {
        EXPECT_EQ(KindOfText(KindText(k)), k);
        EXPECT_EQ(KindOfTab(ListTab(k)), k);
    }
    EXPECT_EQ(RecordLength(ExchangeKind::PriceList), 179);
    EXPECT_EQ(RecordLength(ExchangeKind::StatisticalFamilies), 96);
}

TEST(Headers, PriceListHeaderTrimmedAndAsStored)
{
    testkit::PriceListFile f;
    f.header = {.producer = QStringLiteral("AB"), .vat = QStringLiteral("01234567890"),
                .number = QStringLiteral("12"), .date = QStringLiteral("20060131"),
                .lastChange = QStringLiteral("20051231"), .description = QString::fromUtf8("Listino più caro"),
                .version = QStringLiteral("2")};
    QByteArray bytes = f.Bytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Reads the first record at the price-list length and decides the kind from it.
    const ExchangeFileHeader h = ExchangeFileHeader::Read(buffer, kPriceListRecordLength);
    EXPECT_EQ(h.kind, ExchangeKind::PriceList);
    const PriceListHeaderRecord r = h.PriceList();
    EXPECT_EQ(r.kindText, "LISTINO QUIRA");
    EXPECT_EQ(r.producer, "AB");
    EXPECT_EQ(r.vat, "01234567890");
    EXPECT_EQ(r.number, "12");
    EXPECT_EQ(r.effectiveDate, "20060131");
    EXPECT_EQ(r.lastChange, "20051231");
    EXPECT_EQ(r.description, QString::fromUtf8("Listino più caro"));
    EXPECT_EQ(r.version, "2");
    // The file list shows some fields as stored.
    EXPECT_EQ(RawField(h.header, PriceListHeaderRecord::Producer), "AB ");
    EXPECT_EQ(RawField(h.header, PriceListHeaderRecord::Number), "12    ");
    // A price list keeps no second record. Only family files name their producer there.
    EXPECT_TRUE(h.second.empty());
}

TEST(Headers, FamilyFileNamesItsProducerInRecordTwo)
{
    QByteArray bytes = testkit::FamilyFile{.kind = QStringLiteral("FAMIGLIE STATISTICHE"),
                                           .version = QStringLiteral("3"),
                                           .rows = {{"XY", "XY1", "F1", "Uno"}, {"ZZZ", "Z1", "F2", "Due"}}}
                           .Bytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const ExchangeFileHeader h = ExchangeFileHeader::Read(buffer, kFamilyRecordLength);
    EXPECT_EQ(h.kind, ExchangeKind::StatisticalFamilies);
    // The family version keeps its stored padding to three bytes. The producer comes from the
    // first row, record two, and not from the header.
    EXPECT_EQ(h.Family().version, "3  ");
    EXPECT_EQ(h.FirstFamily().producer, "XY");

    // A family file with only its header record still reads: second stays empty, and FirstFamily
    // gives an empty producer instead of failing.
    QByteArray headerOnly = testkit::FamilyHeaderRecord(QStringLiteral("FAMIGLIE DI SCONTO"));
    QBuffer b2(&headerOnly);
    b2.open(QIODevice::ReadOnly);
    const ExchangeFileHeader h2 = ExchangeFileHeader::Read(b2, kFamilyRecordLength);
    EXPECT_EQ(h2.kind, ExchangeKind::DiscountFamilies);
    EXPECT_TRUE(h2.second.empty());
    EXPECT_EQ(h2.FirstFamily().producer, "");
}

TEST(Articles, DecodedAsTheColumnsStoreThem)
{
    testkit::Article a{.brand = QStringLiteral("AB"), .product = QStringLiteral("  P-1"), .ean = QString(),
                       .description = QString::fromUtf8("Presa l'€uro \"bipolare\""),
                       .qtyCarton = QStringLiteral("00012"), .qtyMaximum = QStringLiteral("12"),
                       .wholesale = QStringLiteral("00000000150"), .retail = QStringLiteral("           "),
                       .multiplier = QStringLiteral(" 1"), .unit = QStringLiteral("M"),
                       .discountFamily = QStringLiteral("SC1"), .statisticFamily = QStringLiteral("ST1")};
    // The builder writes exactly one 179-byte article record; the ASSERT guards the fixed view
    // taken below.
    const QByteArray bytes = testkit::ArticleRecord(a);
    ASSERT_EQ(bytes.size(), 179);
    ArticleRecord r;
    ASSERT_TRUE(ArticleRecord::FromRecord(std::string_view(bytes.constData(), 179), r));
    EXPECT_EQ(r.brand, "AB");
    // The product keeps its leading spaces. The quantities and multiplier keep their stored
    // widths, six bytes each, with the padding.
    EXPECT_EQ(r.product, "  P-1");
    EXPECT_EQ(r.ean, "");
    EXPECT_FALSE(r.ean.isNull());
    EXPECT_EQ(r.description, QString::fromUtf8("Presa l'€uro \"bipolare\""));
    EXPECT_EQ(r.qtyCarton, "00012");
    EXPECT_EQ(r.qtyMaximum, "12    ");
    EXPECT_EQ(r.multiplier, " 1    ");
    // The wholesale price is eleven digits with two decimals, so it reads 1.5. The blank retail
    // price becomes a null QVariant.
    EXPECT_EQ(r.wholesale, QVariant(1.5));
    EXPECT_TRUE(r.retail.isNull());
    EXPECT_EQ(r.unit, "M");
    // The change date was not set in the article above, so it comes from the builder's default.
    EXPECT_EQ(r.changeDate, "20251201");
    EXPECT_EQ(r.discountFamily, "SC1");
    EXPECT_EQ(r.statisticFamily, "ST1");

    QString reason;
    const QByteArray bad = testkit::ArticleRecord({.brand = QStringLiteral("AB"), .retail = QStringLiteral("12,50")});
    // A comma in the retail price makes FromRecord fail, and the reason it writes names that
    // field.
    EXPECT_FALSE(ArticleRecord::FromRecord(std::string_view(bad.constData(), 179), r, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("prezzo pubblico"))) << reason.toStdString();
}

} // namespace
