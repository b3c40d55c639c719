// Fills the import window's three file lists over a folder of 1,000 exchange
// files (500 price lists, 250 discount-family and 250 statistical-family
// files), with half of them loaded, on SQLite and, when a server answers, on
// PostgreSQL. Prints the median time of a fill of all three lists, and the
// statements one such fill sends to the database (each a round trip to a
// server), which must be the same for a folder of 100 files:
//   list_fill_1000_s=X list_fill_1000_statements=N [list_fill_1000_pg_s=Y list_fill_1000_pg_statements=M]
#include "import/frmImport.h"
#include "platform/ado/Connection.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/FakeServices.h"
#include "shell/Globals.h"
#include "testkit/ExchangeFileBuilder.h"
#include "testkit/SchemaLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace testkit;

namespace {

// Builds a producer code as "P" plus i in base 36, padded to two digits with '0' and upper-cased.
// For example, i=10 gives "P0A", i=35 gives "P0Z" and i=400 gives "PB4".
QString code(int i)
{
    return QStringLiteral("P%1").arg(i, 2, 36, QLatin1Char('0')).toUpper();
}

// files of the 1,000, half price lists and half family files.
void writeFolder(const QString& folder, int files = 1000)
{
    // Price lists take the first half. Producers cycle through 400 codes, so with 1,000 files the
    // first 100 codes recur. The number and date come from i, and days stop at 28 so each date is
    // valid: i=13 gives month 2, day 14, "20260214".
    for (int i = 0; i < files / 2; ++i) {
        PriceListFile f;
        f.header.producer = code(i % 400);
        f.header.number = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        f.header.date = QStringLiteral("2026%1%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        f.header.description = QStringLiteral("Listino %1").arg(i);
        for (int a = 0; a < 3; ++a) {
            Article art;
            art.brand = f.header.producer;
            art.product = QStringLiteral("A%1").arg(a);
            f.articles.push_back(art);
        }
        // The name is padded to three digits, so i=7 gives listino_007.txt and names sort in index
        // order.
        WriteFile(folder + QStringLiteral("listino_%1.txt").arg(i, 3, 10, QLatin1Char('0')), f.Bytes());
    }
    for (int i = 0; i < files / 2; ++i) {
        FamilyFile f;
        // Odd indexes are statistical and even ones discount files, which gives 250 of each for
        // 1,000 files and 25 of each for 100.
        f.kind = i % 2 ? QStringLiteral("FAMIGLIE STATISTICHE") : QStringLiteral("FAMIGLIE DI SCONTO");
        for (int r = 0; r < 5; ++r)
            f.rows.push_back({code(i), code(i), QStringLiteral("F%1").arg(r), QStringLiteral("Famiglia %1").arg(r)});
        WriteFile(folder + QStringLiteral("famiglie_%1.txt").arg(i, 3, 10, QLatin1Char('0')), f.Bytes());
    }
}

// Half the files loaded, and a name for every producer.
QStringList loadedRows()
{
    QStringList sql;
    // Every even i below 500 gives 250 headers whose producer, number and date match the
    // even-numbered price lists, so half of the 500 lists read as loaded. The family rows
    // alternate between the two family tables as i/2 goes odd and even.
    for (int i = 0; i < 500; i += 2) {
        sql << QStringLiteral("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, LISTINO) VALUES "
                              "('%1', '01234567890', '%2', '2026%3%4', 'LISTINO QUIRA')")
                   .arg(code(i % 400))
                   .arg(i, 6, 10, QLatin1Char('0'))
                   .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        sql << QStringLiteral("INSERT INTO %1 VALUES ('%2', '%2', 'F0', 'Famiglia')")
                   .arg((i / 2) % 2 ? QStringLiteral("FAM_STATISTICHE") : QStringLiteral("FAM_SCONTI"), code(i));
    }
    // Codes 0 to 499 cover every producer that either folder's files use, including family files
    // up to index 499.
    for (int i = 0; i < 500; ++i)
        sql << QStringLiteral("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES ('%1', 'Produttore %1')").arg(code(i));
    return sql;
}

// The result of medianFill: the median seconds of a three-list fill and the statements of one
// fill.
struct Fill {
    double seconds = 0;
    quint64 statements = 0;
};

// The statements of one fill of the three lists over the folder.
quint64 statementsOfOneFill(frmImport& window, const QString& folder)
{
    // InitializeList reads the global ImportFolder, so the folder is swapped for the fill and
    // restored after it. The counter difference holds only this fill's statements.
    const QString saved = ImportFolder;
    ImportFolder = folder;
    const quint64 before = ado::StatementsRun();
    for (int k = 0; k < 3; ++k)
        window.InitializeList(k);
    ImportFolder = saved;
    return ado::StatementsRun() - before;
}

// Times seven fills of all three lists on one window. After each run it checks that the three
// grids, less one row each, list all 1,000 files, then counts statements for both folders.
Fill medianFill(ui::FakeServices& fake, const QString& root, const QString& smallFolder)
{
    // Points the services' application path at root, where writeIni puts LORP.INI, before the
    // window is built.
    fake.appPath = root;
    frmImport window;
    window.resize(1000, 700);
    std::vector<double> times;
    int rows = 0;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < 3; ++k)
            window.InitializeList(k);
        times.push_back(double(t.nsecsElapsed()) / 1e9);
        // Only the last run's row count is kept; each grid adds one row beyond its files, hence
        // the 3 subtracted.
        rows = window.fgList[0]->grid().Rows() + window.fgList[1]->grid().Rows() + window.fgList[2]->grid().Rows() - 3;
    }
    if (rows != 1000)
        std::fprintf(stderr, "warning: %d rows listed, expected 1000\n", rows);
    std::sort(times.begin(), times.end());
    // The counts are taken after timing on the same window. The 100-file folder must send exactly
    // as many statements as the 1,000-file one; a count that grew with the files would mean
    // per-file queries.
    const quint64 statements = statementsOfOneFill(window, ImportFolder);
    const quint64 few = statementsOfOneFill(window, smallFolder);
    if (few != statements)
        std::fprintf(stderr, "warning: %llu statements for 100 files, %llu for 1,000\n", few, statements);
    // With seven sorted times, index 7/2 = 3 is the middle one.
    return {times[times.size() / 2], statements};
}

// Writes the settings with CRLF line ends. Kind is "ACCESS2000" for the SQLite run and "SQL" for
// the PostgreSQL run.
void writeIni(const QString& root, const QString& folder, const QString& dbFolder, const QString& dbName, const char* kind)
{
    QByteArray ini = "[QUIRA]\r\nPATHDB=" + dbFolder.toUtf8() + "\r\nNOMEDB=" + dbName.toUtf8() + "\r\nPATHFILE="
                     + folder.toUtf8() + "\r\nVIS=0\r\nConnection=" + kind + "\r\n";
    WriteFile(root + QStringLiteral("/LORP.INI"), ini);
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built so the window needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::FakeServicesScope fake;
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString folder = root + QStringLiteral("/import/");
    QDir().mkpath(folder);
    writeFolder(folder);
    ImportFolder = folder;
    const QString small = root + QStringLiteral("/import100/");
    QDir().mkpath(small);
    writeFolder(small, 100);

    const QString sqlite = root + QStringLiteral("/quira.sqlite");
    // Either a failed creation or a failed insert of the loaded rows stops the run with status 1.
    if (const QString err = CreateSqliteDatabase(sqlite); !err.isEmpty()
        || !(RunStatements(QStringLiteral("QSQLITE"), sqlite, loadedRows())).isEmpty()) {
        std::fprintf(stderr, "cannot make the SQLite database\n");
        return 1;
    }
    // The folder keeps its trailing slash; writeIni writes it as PATHDB.
    DbFolder = root + u'/';
    DbFileName = QStringLiteral("quira.sqlite");
    writeIni(root, folder, DbFolder, DbFileName, "ACCESS2000");
    const Fill sqlite3 = medianFill(*fake, root, small);
    std::printf("list_fill_1000_s=%.3f list_fill_1000_statements=%llu", sqlite3.seconds, sqlite3.statements);

    if (PostgresReachable()) {
        // The process id keeps concurrent runs from sharing one database.
        const QString name = QStringLiteral("vq_list_bench_%1").arg(QCoreApplication::applicationPid());
        if (CreatePostgresDatabase(name).isEmpty() && RunStatements(QStringLiteral("QPSQL"), name, loadedRows()).isEmpty()) {
            DbFolder.clear();
            DbFileName = name + QStringLiteral(".sql");
            writeIni(root, folder, QString(), DbFileName, "SQL");
            const Fill pg = medianFill(*fake, root, small);
            std::printf(" list_fill_1000_pg_s=%.3f list_fill_1000_pg_statements=%llu", pg.seconds, pg.statements);
            // Pooled connections are closed first, since PostgreSQL refuses to drop a database
            // that still has sessions.
            ado::closeAllPooledConnections();
            DropPostgresDatabase(name);
        }
    }
    std::printf("\n");
    ado::closeAllPooledConnections();
    return 0;
}
