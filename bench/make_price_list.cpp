// Writes a price list of N articles for the import benchmark, and the same
// rows as ARTICOLI_TEMP stores them, in CSV, for the databases' bulk loaders.
//   vq_make_price_list N LIST.txt ROWS.csv
#include "platform/codec/Windows1252.h"
#include "testkit/ExchangeFileBuilder.h"

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <random>

namespace {

// Doubles each quote and wraps the UTF-8 text in quotes, so commas and quotes survive: Relè
// "passo-passo" becomes "Relè ""passo-passo""".
QByteArray csvText(const QString& text)
{
    QByteArray s = text.toUtf8();
    s.replace("\"", "\"\"");
    return '"' + s + '"';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s N LIST.txt ROWS.csv\n", argv[0]);
        return 2;
    }
    // Non-numeric text reads as 0, which gives a list with only its header and an empty CSV;
    // negative counts are refused below.
    const long n = std::atol(argv[1]);
    QFile list(QString::fromLocal8Bit(argv[2]));
    QFile csv(QString::fromLocal8Bit(argv[3]));
    if (n < 0 || !list.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !csv.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write the output files\n");
        return 1;
    }
    testkit::PriceListHeader header;
    header.producer = QStringLiteral("BNC");
    header.number = QStringLiteral("000042");
    header.description = QString::fromUtf8("Listino generale più recente");
    list.write(testkit::PriceListHeaderRecord(header));

    const QStringList words = {QString::fromUtf8("Interruttore"), QString::fromUtf8("Presa"),
                               QString::fromUtf8("Cavo unipolare"), QString::fromUtf8("Plafoniera"),
                               QString::fromUtf8("Quadro d'appartamento"), QString::fromUtf8("Relè \"passo-passo\""),
                               QString::fromUtf8("Scatola, incasso"), QString::fromUtf8("Lampada LED 9W €")};
    const QStringList units = {QStringLiteral("PZ"), QStringLiteral("M"), QStringLiteral("CF")};
    // The fixed seed makes the same N give the same files on every run.
    std::mt19937 random(42);
    for (long i = 0; i < n; ++i) {
        testkit::Article a;
        a.brand = QStringLiteral("B%1").arg(i % 7);
        a.product = QStringLiteral("PRD%1").arg(i, 9, 10, QLatin1Char('0'));
        // Every tenth article, from i=0, has no EAN. The others get "80" plus 11 digits, so i=5
        // gives "8000000000005".
        a.ean = i % 10 == 0 ? QString() : QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0'));
        a.description = QStringLiteral("%1 %2 mm").arg(words[int(random() % words.size())]).arg(random() % 1000);
        a.qtyCarton = QStringLiteral("%1").arg(random() % 500, 5, 10, QLatin1Char('0'));
        // Prices are in cents, and retail is never below wholesale, at most 99,999 more. Both are
        // written as 11 zero-padded digits.
        const long long wholesale = random() % 10000000;
        const long long retail = wholesale + random() % 100000;
        a.wholesale = QStringLiteral("%1").arg(wholesale, 11, 10, QLatin1Char('0'));
        a.retail = QStringLiteral("%1").arg(retail, 11, 10, QLatin1Char('0'));
        a.unit = units[int(i % units.size())];
        a.discountFamily = QStringLiteral("SC%1").arg(i % 40);
        a.statisticFamily = QStringLiteral("ST%1").arg(i % 90);
        list.write(testkit::ArticleRecord(a));

        // Pads or cuts the text to the field's width before quoting, so an empty quantity becomes
        // five spaces for width 5.
        auto raw = [](const QString& v, int width) { return csvText(v.leftJustified(width, QLatin1Char(' '), true)); };
        // Turns cents into units for the CSV with up to 17 significant digits: 12345 becomes
        // 123.45.
        auto price = [](long long cents) { return QByteArray::number(double(cents) / 100.0, 'g', 17); };
        QByteArray line;
        line.reserve(400);
        // Each CSV row starts with 1 and the 1-based article number, then the article's fields,
        // with prices from the same cents that went into the list.
        line += "1," + QByteArray::number(qlonglong(i + 1)) + ',' + csvText(a.brand) + ',' + csvText(a.product) + ','
                + csvText(a.ean) + ',' + csvText(a.description) + ',' + raw(a.qtyCarton, 5) + ','
                + raw(a.qtyMultiple, 5) + ',' + raw(a.qtyMinimum, 5) + ',' + raw(a.qtyMaximum, 6) + ','
                + csvText(a.leadTime) + ',' + price(wholesale) + ',' + price(retail) + ',' + raw(a.multiplier, 6)
                + ',' + csvText(a.currency) + ',' + csvText(a.unit) + ',' + raw(a.composite, 1) + ','
                + csvText(a.status) + ',' + csvText(a.changeDate) + ',' + csvText(a.discountFamily) + ','
                + csvText(a.statisticFamily) + '\n';
        csv.write(line);
    }
    // Returns 1 when either file saw a write error.
    return list.error() == QFile::NoError && csv.error() == QFile::NoError ? 0 : 1;
}
