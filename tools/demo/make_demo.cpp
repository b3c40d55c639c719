// Makes the demo workspace: settings file, a SQLite database made from db/
// with a few invented producers, an import folder with exchange files of the
// three kinds, the toolbar icons and some article pictures.
//   vq_make_demo FOLDER RESOURCES [--postgres NAME]
// With --postgres the same workspace uses the PostgreSQL database NAME
// instead, reached with libpq's defaults (PGHOST, PGPORT, PGUSER, ...): an
// empty database already made from db/postgres.sql (scripts/pg-demo makes it).
#include "import/ExchangeImporter.h"
#include "platform/ado/Connection.h"
#include "platform/ui/FakeServices.h"
#include "shell/Globals.h"
#include "testkit/ExchangeFileBuilder.h"
#include "testkit/SchemaLoader.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

using namespace testkit;

namespace {

struct Producer {
    const char* code;
    const char* name;
    const char* brand;
};

const Producer kProducers[] = {
    {"ELV", "Elvantra Componenti S.p.A.", "ELV"},
    {"LUM", "Lumidora Illuminazione S.r.l.", "LUM"},
    {"CAV", "Cavitek Cavi e Conduttori", "CAV"},
    {"QTR", "Quadrelux Quadri Elettrici", "QTR"},
};

const char* kFamilies[][2] = {
    {"INT", "Interruttori modulari"}, {"PRS", "Prese e spine"}, {"CAV", "Cavi unipolari"},
    {"LED", "Lampade LED"},           {"QDR", "Centralini e quadri"}, {"MRS", "Morsetti e accessori"},
};

// Family codes are the producer's own, so that each price list's families
// are its producer's.
QString familyCode(const QString& prefix, const Producer& p, int family)
{
    return prefix + QString::fromLatin1(p.code) + QString::fromLatin1(kFamilies[family % 6][0]) + QString::number(10 + family % 6);
}

QString slash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

void writeOrDie(const QString& path, const QByteArray& bytes)
{
    if (!WriteFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

PriceListFile priceList(const Producer& p, const QString& number, const QString& date, int articles)
{
    PriceListFile f;
    f.header.producer = QString::fromLatin1(p.code);
    const int seed = p.code[0] * 10000 + p.code[1] * 100 + p.code[2];
    f.header.vat = QStringLiteral("0%1").arg(qint64(seed) * 1237LL % 10000000000LL, 10, 10, QLatin1Char('0'));
    f.header.number = number;
    f.header.date = date;
    f.header.lastChange = date;
    f.header.description = QStringLiteral("Listino %1 %2").arg(QString::fromLatin1(p.code), date.left(4));
    // Article i belongs to family i % 6 (familyCode): its description names
    // what that family holds, and its unit is the one such goods are sold by.
    static const char* words[] = {"Interruttore", "Presa", "Cavo", "Lampada", "Quadro", "Morsetto"};
    static const char* units[] = {"PCE", "PCE", "LM", "PCE", "PCE", "BLI"};
    for (int i = 0; i < articles; ++i) {
        Article a;
        a.brand = QString::fromLatin1(p.brand);
        a.product = QStringLiteral("%1%2").arg(QString::fromLatin1(p.code)).arg(1000 + i);
        a.ean = QStringLiteral("80%1").arg(1234500000LL + i * 7, 11, 10, QLatin1Char('0'));
        a.description = QStringLiteral("%1 %2 modello %3").arg(QString::fromLatin1(words[i % 6]),
                                                            i % 3 == 0 ? QStringLiteral("bianco") : QStringLiteral("grigio"))
                            .arg(i + 1);
        a.qtyCarton = QStringLiteral("%1").arg(10 * (1 + i % 5), 5, 10, QLatin1Char('0'));
        a.wholesale = PriceText(1.25 + i * 0.75);
        a.retail = PriceText(2.5 + i * 1.5);
        a.unit = QString::fromLatin1(units[i % 6]);
        // Mostly stock goods, a few new ones and a few running out; some
        // panels are sold as kits.
        a.status = i % 10 == 0 ? QStringLiteral("1") : i % 10 == 9 ? QStringLiteral("2") : QStringLiteral("3");
        a.composite = i % 12 == 4 ? QStringLiteral("1") : QStringLiteral("0");
        a.discountFamily = familyCode(QStringLiteral("S"), p, i);
        a.statisticFamily = familyCode(QStringLiteral("T"), p, i);
        f.articles.push_back(a);
    }
    f.endMarker = true;
    return f;
}

QImage articlePicture(const QString& caption, int seed)
{
    QImage img(240, 180, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((seed * 47) % 360, 40, 245));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv((seed * 47) % 360, 160, 200));
    p.setPen(QPen(Qt::darkGray, 2));
    p.drawRoundedRect(50, 30, 140, 100, 14, 14);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 140, 240, 30), Qt::AlignCenter, caption);
    return img;
}

// Answers Yes and keeps the progress to itself: the demo loads a few files
// the way the import window does, so its lists open with loaded rows.
class DemoImportWindow : public ImportQuestion, public ImportProgress, public ImportWindowState
{
public:
    bool AskYesNo(const QString&, const QString&) override { return true; }
    float Value() const override { return value_; }
    void SetValue(float value) override { value_ = value; }
    std::int16_t CurrentTab() const override { return tab; }
    QString Caption() const override { return QStringLiteral("Importazione Listini"); }
    std::int16_t tab = 0;

private:
    float value_ = 0;
};


// The family files of the demo: a full set for each of four producers, so
// both family windows open on several producers with a screenful of
// families each. The first six codes of every set are the ones the demo's
// articles carry (familyCode); the others are families the producers publish
// without articles in the demo price lists. The Cavitek files, like its price
// list, are left for the import window to load.
bool loadDemoFamilies(const QString& import, ExchangeImporter& importer, DemoImportWindow& window)
{
    static const char* const kMore[][2] = {
        {"CDT", "Canaline e tubi protettivi"}, {"SCT", "Scatole di derivazione"}, {"DOM", "Domotica e automazione"},
        {"CIT", "Citofonia e videocitofonia"}, {"TER", "Termostati e cronotermostati"}, {"SEG", "Segnalazione e allarme"},
        {"UPS", "Gruppi di continuità"},       {"FTV", "Fotovoltaico"},           {"VNT", "Aspiratori e ventilazione"},
    };
    struct Set {
        const char* producer;
        int discount;    // families in the discount file
        int statistical; // families in the statistical file
        bool discountLoaded;
        bool statisticalLoaded;
    };
    const Set sets[] = {
        {"ELV", 12, 10, true, true},
        {"LUM", 9, 13, true, true},
        {"CAV", 14, 8, false, false},
        {"QTR", 10, 11, true, true},
    };
    for (const Set& set : sets) {
        const QString producer = QString::fromLatin1(set.producer);
        const Producer& owner = *std::find_if(std::begin(kProducers), std::end(kProducers),
                                              [&](const Producer& p) { return producer == QLatin1String(p.code); });
        for (const bool discount : {true, false}) {
            FamilyFile f;
            f.kind = discount ? QStringLiteral("FAMIGLIE DI SCONTO") : QStringLiteral("FAMIGLIE STATISTICHE");
            f.version = QStringLiteral("003");
            const int count = discount ? set.discount : set.statistical;
            const QString prefix = discount ? QStringLiteral("S") : QStringLiteral("T");
            for (int i = 0; i < count; ++i) {
                const char* const* family = i < 6 ? kFamilies[i] : kMore[i - 6];
                QString description = QString::fromUtf8(family[1]);
                if (discount)
                    description += i % 3 == 0 ? QStringLiteral(" - sconto base") : QStringLiteral(" - sconto extra");
                const QString code = i < 6 ? familyCode(prefix, owner, i)
                                           : prefix + producer + QString::fromLatin1(family[0]) + QString::number(10 + i);
                f.rows.push_back({producer, QString::fromLatin1(owner.brand), code, description});
            }
            f.endMarker = true;
            const QString name = (discount ? QStringLiteral("SCONTI_%1.txt") : QStringLiteral("STAT_%1.txt")).arg(producer);
            writeOrDie(import + name, f.Bytes());
            if (!(discount ? set.discountLoaded : set.statisticalLoaded))
                continue;
            window.tab = discount ? 0 : 1;
            const ImportOutcome o = discount ? importer.ImportDiscountFamilies(name) : importer.ImportStatisticalFamilies(name);
            if (o.Failed()) {
                std::fprintf(stderr, "demo families: %s\n", qPrintable(o.message));
                return false;
            }
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool postgres = argc == 5 && QByteArray(argv[3]) == "--postgres";
    if (argc != 3 && !postgres) {
        std::fprintf(stderr, "usage: vq_make_demo FOLDER RESOURCES [--postgres NAME]\n");
        return 2;
    }
    const QString root = slash(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    const QString resources = slash(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(root + QStringLiteral("import"));
    QDir().mkpath(root + QStringLiteral("img"));

    // The settings' database: for PostgreSQL no folder, and the name followed
    // by a four-character extension that the connection drops.
    const QString pgName = postgres ? QString::fromLocal8Bit(argv[4]) : QString();
    const QString dbFolder = postgres ? QString() : root;
    const QString db = postgres ? pgName + QStringLiteral(".sql") : QStringLiteral("quira.sqlite");
    if (!postgres) {
        if (const QString err = CreateSqliteDatabase(root + db); !err.isEmpty()) {
            std::fprintf(stderr, "database: %s\n", qPrintable(err));
            return 1;
        }
    }
    QStringList inserts;
    int n = 0;
    for (const Producer& p : kProducers) {
        const bool suspended = n == 3;
        const bool pending = n == 1;
        inserts << QStringLiteral("INSERT INTO PRODUTTORI VALUES ('%1', '%2', '%1', '%3', 'www.%4.example', '%5', '2026-01-01', "
                                  "'Listino e schede tecniche', '2025-12-01', '2026-01-01', 'Ufficio commerciale', '2026-11-20', %6, %7)")
                       .arg(QString::fromLatin1(p.code), QString::fromLatin1(p.name), QString::fromLatin1(p.brand),
                            QString::fromLatin1(p.code).toLower(), QStringLiteral("2026/01"),
                            suspended ? QStringLiteral("'S'") : QStringLiteral("NULL"),
                            pending ? QStringLiteral("'A'") : QStringLiteral("NULL"));
        ++n;
    }
    inserts << QStringLiteral("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES ('MRS', 'Morsetti Brenna & Figli')");
    if (const QString err = postgres ? RunStatements(QStringLiteral("QPSQL"), pgName, inserts)
                                     : RunStatements(QStringLiteral("QSQLITE"), root + db, inserts);
        !err.isEmpty()) {
        std::fprintf(stderr, "producers: %s\n", qPrintable(err));
        return 1;
    }

    const QString import = root + QStringLiteral("import/");
    writeOrDie(import + QStringLiteral("LISTINO_ELV_2026.txt"), priceList(kProducers[0], QStringLiteral("000012"), QStringLiteral("20260101"), 120).Bytes());
    writeOrDie(import + QStringLiteral("LISTINO_ELV_2025.txt"), priceList(kProducers[0], QStringLiteral("000011"), QStringLiteral("20250115"), 80).Bytes());
    writeOrDie(import + QStringLiteral("LISTINO_LUM_2026.txt"), priceList(kProducers[1], QStringLiteral("000003"), QStringLiteral("20260301"), 60).Bytes());
    writeOrDie(import + QStringLiteral("LISTINO_LUM_2025.txt"), priceList(kProducers[1], QStringLiteral("000002"), QStringLiteral("20250410"), 45).Bytes());
    writeOrDie(import + QStringLiteral("LISTINO_CAV_2026.txt"), priceList(kProducers[2], QStringLiteral("000007"), QStringLiteral("20260201"), 2500).Bytes());
    writeOrDie(import + QStringLiteral("LISTINO_QTR_2026.txt"), priceList(kProducers[3], QStringLiteral("000001"), QStringLiteral("20260110"), 40).Bytes());
    writeOrDie(import + QStringLiteral("LISTINO_QTR_2025.txt"), priceList(kProducers[3], QStringLiteral("000000"), QStringLiteral("20250201"), 30).Bytes());
    writeOrDie(import + QStringLiteral("leggimi.txt"), "Cartella dei file di scambio dei produttori.\r\n");

    const QString img = root + QStringLiteral("img/");
    for (const char* icon : {"export txt.ico", "assetviewoptions.ico", "bondasset.ico", "equityasset.ico", "setting.ico"}) {
        QFile::remove(img + QString::fromLatin1(icon));
        if (!QFile::copy(resources + QString::fromLatin1(icon), img + QString::fromLatin1(icon))) {
            std::fprintf(stderr, "cannot copy icon %s\n", icon);
            return 1;
        }
    }
    for (const Producer& p : kProducers) {
        QDir().mkpath(img + QString::fromLatin1(p.brand));
        for (int i = 0; i < 4; ++i) {
            const QString code = QStringLiteral("%1%2").arg(QString::fromLatin1(p.code)).arg(1000 + i);
            const QString path = img + QString::fromLatin1(p.brand) + u'/' + code + (i % 2 ? QStringLiteral(".bmp") : QStringLiteral(".jpg"));
            articlePicture(code, i + int(p.code[0])).save(path);
        }
    }

    QByteArray ini = "[QUIRA]\r\n";
    ini += "PATHDB=" + dbFolder.toUtf8() + "\r\n";
    ini += "NOMEDB=" + db.toUtf8() + "\r\n";
    ini += "NOMEFILE=listino.txt\r\nNOMEFILESCONTI=sconti.txt\r\nNOMEFILESTATISTICHE=statistiche.txt\r\n";
    ini += "PATHIMG=" + img.toUtf8() + "\r\n";
    ini += "PATHFILE=" + import.toUtf8() + "\r\n";
    ini += postgres ? "VIS=0\r\nConnection=SQL\r\n" : "VIS=0\r\nConnection=ACCESS2000\r\n";
    writeOrDie(root + QStringLiteral("LORP.INI"), ini);

    // Some files loaded already, so the lists show every state and the
    // price-list explorer opens on three producers with two price lists each,
    // their articles in families of both kinds; the Cavitek files wait.
    {
        ui::FakeServicesScope services;
        services->appPath = root.chopped(1);
        DbFolder = dbFolder;
        DbFileName = db;
        ImportFolder = import;
        DemoImportWindow window;
        ExchangeImporter importer(window, window, window);
        const ImportOutcome outcomes[] = {
            (window.tab = 2, importer.ImportPriceList(QStringLiteral("LISTINO_ELV_2026.txt"), false, 21.2)),
            importer.ImportPriceList(QStringLiteral("LISTINO_ELV_2025.txt"), false, 14.2),
            importer.ImportPriceList(QStringLiteral("LISTINO_LUM_2026.txt"), false, 10.7),
            importer.ImportPriceList(QStringLiteral("LISTINO_LUM_2025.txt"), false, 8.1),
            importer.ImportPriceList(QStringLiteral("LISTINO_QTR_2026.txt"), false, 7.2),
            importer.ImportPriceList(QStringLiteral("LISTINO_QTR_2025.txt"), false, 5.4),
        };
        for (const ImportOutcome& o : outcomes)
            if (o.Failed()) {
                std::fprintf(stderr, "demo import: %s\n", qPrintable(o.message));
                return 1;
            }
        if (!loadDemoFamilies(import, importer, window))
            return 1;
        DbConnection.reset();
        ado::closeAllPooledConnections();
    }
    std::printf("demo workspace ready in %s\n", qPrintable(root));
    return 0;
}
