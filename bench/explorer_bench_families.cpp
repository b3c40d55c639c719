// The family explorers' figures:
//   family_tree_500_s   opening the discount window over 500 producers
//   family_list_5000_s  choosing a producer with 5,000 families until the
//                       list is filled and its columns fitted
//   family_delete_5000_s, family_delete_20000_s
//                       deleting 5,000 (20,000) ticked families of one
//                       producer, all of its families, beside the others
#include "ExplorerBench.h"

#include "explorers/families/FamilyExplorer.h"
#include "platform/ado/Connection.h"
#include "platform/ui/FakeServices.h"
#include "shell/Globals.h"
#include "shell/Varie.h"
#include "testkit/SchemaLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace explorerbench {
namespace {

// 500 producers with two families each, named in PRODUTTORI; the last one,
// ZZZ, has 5,000 families of its own.
QStringList familyRows()
{
    // Counts i from 1 to %1; with 499 rows plus ZZZ the producers number 500.
    const QString numbers = QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) ");
    // Codes run from '101' to '599', three characters each.
    const QString code = QStringLiteral("CAST(100 + i AS VARCHAR(3))");
    // Producers go in before their families; ZZZ's families are FAM1 to FAM5000.
    return {
        numbers.arg(499) + QStringLiteral("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) SELECT %1, 'Produttore ' || %1 FROM c").arg(code),
        numbers.arg(499) + QStringLiteral("INSERT INTO FAM_SCONTI SELECT %1, %1, 'F1', 'Famiglia uno' FROM c").arg(code),
        numbers.arg(499) + QStringLiteral("INSERT INTO FAM_SCONTI SELECT %1, %1, 'F2', 'Famiglia due' FROM c").arg(code),
        QStringLiteral("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES ('ZZZ', 'Zeta Grande')"),
        numbers.arg(5000)
            + QStringLiteral("INSERT INTO FAM_SCONTI SELECT 'ZZZ', 'ZZ', 'FAM' || CAST(i AS VARCHAR(10)), "
                             "'Famiglia di sconto numero ' || CAST(i AS VARCHAR(10)) FROM c"),
    };
}

// Writes LORP.INI in root with CRLF lines; if the file cannot be opened nothing is written.
void writeIni(const QString& root, const QString& dbFolder, const QString& dbName, const char* kind)
{
    QFile f(root + QStringLiteral("/LORP.INI"));
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write("[QUIRA]\r\nPATHDB=" + dbFolder.toUtf8() + "\r\nNOMEDB=" + dbName.toUtf8() + "\r\nVIS=0\r\nConnection=" + kind
            + "\r\n");
}

void measure(Engine engine)
{
    // The open: tree, first producer's list, layout.
    std::unique_ptr<FrmFamScontiExplo> window;
    // Each run destroys the previous window before building a new one, and processEvents lets the
    // work queued by show run inside the timing; the last window stays for the list figure.
    const double tree = MedianSeconds(5, [&] {
        window.reset();
        window = std::make_unique<FrmFamScontiExplo>();
        window->resize(1200, 800);
        window->show();
        QCoreApplication::processEvents();
    });
    // A wrong count only warns; the figure is still printed.
    if (window->tree().Rows() != 501)
        std::fprintf(stderr, "warning: %d tree rows, expected 501\n", window->tree().Rows());
    Print(QStringLiteral("family_tree_500_s"), tree, engine);

    grid::FlexGrid& t = window->tree();
    // The last tree row is taken as ZZZ, the producer with 5,000 families.
    const int big = t.Rows() - 1;
    // Each run first picks row 1, so ZZZ's list is loaded afresh every time; the small producer's
    // list is inside the timing too.
    const double list = MedianSeconds(5, [&] {
        t.SetRow(1);
        t.SetRowSel(1);
        QCoreApplication::processEvents();
        t.SetRow(big);
        t.SetRowSel(big);
        QCoreApplication::processEvents();
    });
    // 5,000 families and one more row; a mismatch only warns.
    if (window->list().Rows() != 5001)
        std::fprintf(stderr, "warning: %d list rows, expected 5001\n", window->list().Rows());
    Print(QStringLiteral("family_list_5000_s"), list, engine);
}

// Deletes n ticked families of one producer, as the window's "Elimina" hands
// them over; the families are loaded again before each run, untimed.
double deleteSeconds(int n)
{
    const families::FamilyQueries queries(QStringLiteral("FAM_SCONTI"));
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        // DbConnection is opened on the database before each run's untimed insert.
        OpenConnection(DbLocation());
        // n families under producer DEL, FAM1 to FAMn, made by the database in one statement.
        DbConnection->Execute(
            QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                           "INSERT INTO FAM_SCONTI SELECT 'DEL', 'DE', 'FAM' || CAST(i AS VARCHAR(10)), "
                           "'Famiglia da eliminare ' || CAST(i AS VARCHAR(10)) FROM c")
                .arg(n));
        std::vector<families::FamilyRowKey> keys;
        // The keys come from the same query the window uses, so they match what "Elimina" would
        // get.
        for (const families::FamilyEntry& f : queries.Families(QStringLiteral("DEL")))
            keys.push_back(f.key);
        if (int(keys.size()) != n)
            std::fprintf(stderr, "warning: %zu families to delete, expected %d\n", keys.size(), n);
        QElapsedTimer t;
        t.start();
        // Only this call is timed.
        queries.DeleteFamilies(keys);
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    // With 3 runs this is the second smallest time.
    return times[times.size() / 2];
}

} // namespace

void RunFamilyExplorers(Engine engine)
{
    ui::FakeServicesScope fake;
    // The yields are real, as in the program.
    fake->onDoEvents = [] { QCoreApplication::processEvents(); };
    // The temporary directory holds the SQLite file and LORP.INI.
    QTemporaryDir dir;
    const QString root = dir.path();
    fake->appPath = root;
    // Globals are reset before the database location is set, so nothing from an earlier part
    // carries over.
    ResetGlobals();
    QString pgName;
    if (engine == Engine::Sqlite) {
        const QString file = root + QStringLiteral("/quira.sqlite");
        // Each helper returns error text, empty on success; the second runs only if the first
        // worked.
        if (!testkit::CreateSqliteDatabase(file).isEmpty()
            || !testkit::RunStatements(QStringLiteral("QSQLITE"), file, familyRows()).isEmpty()) {
            std::fprintf(stderr, "cannot make the SQLite database\n");
            return;
        }
        DbFolder = root + u'/';
        DbFileName = QStringLiteral("quira.sqlite");
        writeIni(root, DbFolder, DbFileName, "ACCESS2000");
    } else {
        // The process id in the name keeps runs at the same time on different databases.
        pgName = QStringLiteral("vq_family_bench_%1").arg(QCoreApplication::applicationPid());
        QString err = testkit::CreatePostgresDatabase(pgName);
        if (err.isEmpty())
            err = testkit::RunStatements(QStringLiteral("QPSQL"), pgName, familyRows());
        if (!err.isEmpty()) {
            std::fprintf(stderr, "cannot make the PostgreSQL database: %s\n", qPrintable(err));
            return;
        }
        // PostgreSQL needs no folder; the name plus ".sql" and the kind "SQL" select it.
        DbFolder.clear();
        DbFileName = pgName + QStringLiteral(".sql");
        writeIni(root, QString(), DbFileName, "SQL");
    }
    // Window figures first, then the two deletions on the same database.
    measure(engine);
    Print(QStringLiteral("family_delete_5000_s"), deleteSeconds(5000), engine);
    Print(QStringLiteral("family_delete_20000_s"), deleteSeconds(20000), engine);
    // Pooled connections are closed first, since PostgreSQL will not drop a database others are
    // connected to.
    ado::closeAllPooledConnections();
    if (!pgName.isEmpty())
        testkit::DropPostgresDatabase(pgName);
}

} // namespace explorerbench
