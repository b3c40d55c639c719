// Writes the fuzzer's seed corpus into a folder: exchange files of each kind
// made by the test builder, with and without end markers and cut short.
#include "testkit/ExchangeFileBuilder.h"

#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    // Numbers the seeds, so names run seed-000, seed-001 and so on.
    int n = 0;
    auto write = [&](const QByteArray& bytes) {
        testkit::WriteFile(dir + QStringLiteral("/seed-%1").arg(n++, 3, 10, QLatin1Char('0')), bytes);
    };

    // The rows include an empty brand and non-ASCII characters. The statistical copy differs only
    // in its kind and end marker.
    testkit::FamilyFile discounts{.rows = {{"ABC", "AB1", "F1", QString::fromUtf8("Prese e spine d'interno à")},
                                           {"ABC", "", "F2", "Senza marca"},
                                           {"XYZ", "XY1", "X1", QString::fromUtf8("Cavi €")}}};
    testkit::FamilyFile statistics = discounts;
    statistics.kind = QStringLiteral("FAMIGLIE STATISTICHE");
    statistics.endMarker = true;

    testkit::PriceListFile list;
    list.header = {.producer = QStringLiteral("ABC"), .description = QString::fromUtf8("Listino più recente")};
    // The articles vary on purpose: one has a full EAN, one a blank wholesale and a comma retail,
    // and one an empty brand.
    list.articles.push_back({.brand = QStringLiteral("AB1"), .product = QStringLiteral("P1"),
                             .ean = QStringLiteral("8001234567890"), .description = QStringLiteral("Interruttore")});
    list.articles.push_back({.brand = QStringLiteral("AB1"), .product = QStringLiteral("P2"),
                             .wholesale = QStringLiteral("           "), .retail = QStringLiteral("12,50")});
    list.articles.push_back({.brand = QString(), .product = QStringLiteral("P3")});
    testkit::PriceListFile marked = list;
    marked.endMarker = true;

    // Each of the four files is written whole, short by seven bytes and as its first 20 bytes.
    // That makes 12 seeds, and the empty seed and the single field below bring the count to 14.
    for (const QByteArray& bytes : {discounts.Bytes(), statistics.Bytes(), list.Bytes(), marked.Bytes()}) {
        write(bytes);
        write(bytes.left(bytes.size() - 7));
        write(bytes.left(20));
    }
    write(QByteArray());
    write(testkit::Field(QStringLiteral("listino quira"), 20));
    std::printf("%d seeds in %s\n", n, argv[1]);
    return 0;
}
