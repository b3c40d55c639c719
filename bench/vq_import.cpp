// Imports one exchange file into a database through the program's own
// importer, answering Yes to any overwrite question; prints the rows written.
//   vq_import DATABASE FILE
// Exits with 0 once the file is loaded, 1 when it was not, 2 on wrong
// arguments and 3 when the database's answer to the commit never came.
// DATABASE is a SQLite database file, or pg:NAME for the PostgreSQL
// catalogue NAME reached with libpq's defaults (PGHOST, PGUSER...).
#include "import/ExchangeFileHeader.h"
#include "import/ExchangeImporter.h"
#include "import/ImportLookups.h"
#include "platform/ado/Connection.h"
#include "platform/ui/CoreServices.h"
#include "shell/Globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// The exit status when the import's commit went unanswered: whether the file
// was loaded is not known (1: not loaded, 2: wrong arguments).
constexpr int kExitInDoubt = 3;

class Answers : public ImportQuestion, public ImportProgress, public ImportWindowState
{
public:
    explicit Answers(std::int16_t tab)
        : tab_(tab)
    {
    }
    bool AskYesNo(const QString&, const QString&) override { return true; }
    float Value() const override { return value_; }
    void SetValue(float v) override { value_ = v; }
    std::int16_t CurrentTab() const override { return tab_; }
    QString Caption() const override { return QStringLiteral("Importazione Listini"); }

private:
    std::int16_t tab_;
    float value_ = 0;
};

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vq_import DATABASE FILE\n  DATABASE: a SQLite file, or pg:NAME\n");
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QFileInfo file(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir settings;
    const bool postgres = database.startsWith(QLatin1String("pg:"));
    {
        QFile ini(settings.filePath(QStringLiteral("LORP.INI")));
        if (!ini.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the settings file\n");
            return 1;
        }
        ini.write(postgres ? "[QUIRA]\r\nConnection=SQL\r\n" : "[QUIRA]\r\nConnection=ACCESS2000\r\n");
    }
    // The settings file lives in a folder of its own: it only names the kind
    // of database.
    ui::setServices(std::make_unique<ui::HeadlessServicesIn>(settings.path(), QStringLiteral("vq_import")));
    if (postgres) {
        DbFolder.clear();
        DbFileName = database.mid(3) + QStringLiteral(".sql"); // the catalogue and an extension
    } else {
        const QFileInfo db(database);
        DbFolder = db.absolutePath() + QLatin1Char('/');
        DbFileName = db.fileName();
    }
    ImportFolder = file.absolutePath() + QLatin1Char('/');

    QString error;
    const auto header = exchange::ExchangeFileHeader::ReadFile(file.absoluteFilePath(),
                                                               exchange::kPriceListRecordLength, &error);
    if (!header) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file.filePath()), qPrintable(error));
        return 1;
    }
    Answers answers(std::int16_t(exchange::ListTab(header->kind)));
    ExchangeImporter importer(answers, answers, answers);

    QElapsedTimer timer;
    timer.start();
    ImportOutcome outcome;
    int code = 0;
    try {
        switch (header->kind) {
        case exchange::ExchangeKind::DiscountFamilies:
            outcome = importer.ImportDiscountFamilies(file.fileName());
            break;
        case exchange::ExchangeKind::StatisticalFamilies:
            outcome = importer.ImportStatisticalFamilies(file.fileName());
            break;
        case exchange::ExchangeKind::PriceList: {
            // Loaded as the file list would mark it.
            const exchange::PriceListHeaderRecord h = header->PriceList();
            const bool loaded = IsPriceListLoaded(h.producer, h.number, h.effectiveDate, h.vat) == QLatin1String("1");
            outcome = importer.ImportPriceList(file.fileName(), loaded, double(file.size()) / 1024.0);
            break;
        }
        case exchange::ExchangeKind::Unknown:
            std::fprintf(stderr, "%s: not an exchange file\n", qPrintable(file.filePath()));
            return 1;
        }
    } catch (const std::exception& e) {
        // The tool's own look-up before the import (is the list loaded?)
        // failed: named by its file, as the tool's other failures are.
        std::fprintf(stderr, "%s: %s\n", qPrintable(file.filePath()), e.what());
        code = 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (code == 0 && outcome.Failed()) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.message));
        code = 1;
    }
    if (code == 0 && outcome.InDoubt()) {
        // Not a failure: the rows may be there. Whoever runs the tool must
        // look before importing again.
        std::fprintf(stderr, "%s\n", qPrintable(outcome.message));
        code = kExitInDoubt;
    }
    if (code == 0)
        std::printf("%s: %s, %lld rows written in %.3f s\n", qPrintable(file.fileName()),
                    qPrintable(exchange::KindText(header->kind)), static_cast<long long>(outcome.rowsWritten),
                    seconds);
    ado::closeAllPooledConnections();
    std::printf("peak_rss_mb=%.1f\n", peakRssMb());
    return code;
}
