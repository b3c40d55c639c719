// vq_show_prototypes FOLDER [SECONDS]: makes FOLDER/prototipi.mdb (SQLite) in
// the prototype form of the price-list tables, opens frmExplo,
// FrmProdottiExplo and FormTreeGeneric on it with a node chosen in each, and
// saves FOLDER/<window>.png. With SECONDS the windows stay open that long.

#include "explorers/prototypes/FormTreeGeneric.h"
#include "explorers/prototypes/FrmProdottiExplo.h"
#include "explorers/prototypes/frmExplo.h"
#include "platform/ado/Connection.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/FakeServices.h"
#include "shell/Globals.h"
#include "testkit/SchemaLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QThread>

#include <cstdio>

namespace {

// Builds the SQL that recreates the two price-list tables and fills them with 5 header rows and 40
// article rows, dropping the tables first.
QStringList prototypeStatements()
{
    QStringList s{
        "DROP TABLE ARTICOLI_TEMP",
        "DROP TABLE ARTICOLI_TEMP_TES",
        "CREATE TABLE ARTICOLI_TEMP_TES (Field1 VARCHAR(10), Field2 VARCHAR(10), Field3 INTEGER, Field4 VARCHAR(30), "
        "Field5 VARCHAR(8), Field6 VARCHAR(30), Field7 VARCHAR(30))",
        "CREATE TABLE ARTICOLI_TEMP (ID INTEGER, Field1 VARCHAR(10), Field2 VARCHAR(20), Field3 VARCHAR(20), "
        "Field4 VARCHAR(50), Field5 VARCHAR(5), Field6 VARCHAR(5), Field7 VARCHAR(5), Field8 VARCHAR(5), "
        "Field9 VARCHAR(5), Field10 VARCHAR(12))",
    };
    struct Header { const char* producer; int id; const char* date; const char* kind; };
    const Header headers[] = {
        {"ELV", 1, "20260101", "LISTINO BASE"}, {"ELV", 2, "20250701", "LISTINO BASE"},
        {"LUM", 3, "20260115", "LISTINO LUCE"}, {"QTR", 4, "20260201", "LISTINO QUADRI"},
        {"D'A", 5, "20251001", "LISTINO CAVI"},
    };
    // Each header gets a description built from its id, so id 3 gives 'Listino 3'; that id is what
    // the articles' ID column refers to.
    for (const Header& h : headers)
        s << QStringLiteral("INSERT INTO ARTICOLI_TEMP_TES VALUES ('T', '%1', %2, 'Listino %2', '%3', 'IT0123456789', '%4')")
                 .arg(QString::fromUtf8(h.producer).replace("'", "''"))
                 .arg(h.id)
                 .arg(h.date, h.kind);
    const char* items[] = {"Interruttore unipolare 16A", "Presa schuko 10/16A", "Placca 3 moduli bianca",
                           "Deviatore 16A", "Pulsante campanello", "Cavo FG16OR16 3G2,5", "Scatola da incasso 503",
                           "Plafoniera LED 24W", "Faretto LED GU10", "Interruttore magnetotermico 2P C16"};
    // n counts every article across all lists (0 to 39), so codes and prices keep rising from one
    // list to the next.
    int n = 0;
    for (int list = 1; list <= 5; ++list)
        for (int i = 0; i < 8; ++i, ++n) {
            // List number picks the letter and n sets the digits: list 2, i 0 gives n 8 and code
            // "B1056".
            const QString code = QStringLiteral("%1%2").arg(QChar(u'A' + list - 1)).arg(1000 + n * 7);
            // %1 fills both ID and Field1, so list 2 gives "BR2". For n 8 and list 2, the
            // description is items[0] and the price is 2.5 + 8 * 3.15 = "27.70".
            s << QStringLiteral("INSERT INTO ARTICOLI_TEMP VALUES (%1, 'BR%1', '%2', '%2', '%3', 'PZ', '', '', '', '', '%4')")
                     .arg(list)
                     .arg(code, QString::fromUtf8(items[(n + list) % 10]), QString::number(2.5 + n * 3.15, 'f', 2));
        }
    return s;
}

// Scans column 0 from the top and returns the first row whose text matches exactly, or -1 when
// none does.
int rowOf(const grid::FlexGrid& g, const QString& text)
{
    for (int r = 0; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 0) == text)
            return r;
    return -1;
}

// Keeps the event loop running for ms milliseconds in 10 ms steps, so the windows can paint before
// they are grabbed.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Exits with 2 when FOLDER is missing, and with 1 when the database cannot be built.
    if (argc < 2) {
        std::fprintf(stderr, "usage: vq_show_prototypes FOLDER [SECONDS]\n");
        return 2;
    }
    // The trailing slash lets every later path be formed by plain concatenation.
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    QDir().mkpath(root);
    const QString db = QStringLiteral("prototipi.mdb");
    QFile::remove(root + db);
    // The schema comes from sqlite.sql first; the prototype statements then replace the price-list
    // tables.
    if (QString err = testkit::CreateSqliteDatabase(root + db); !err.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    if (QString err = testkit::RunStatements("QSQLITE", root + db, prototypeStatements()); !err.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    QFile ini(root + QStringLiteral("LORP.INI"));
    ini.open(QIODevice::WriteOnly);
    // Writes the [QUIRA] section with CR LF line ends, naming the folder, the database file and
    // the connection type.
    ini.write("[QUIRA]\r\nPATHDB=" + root.toUtf8() + "\r\nNOMEDB=" + db.toUtf8() + "\r\nConnection=ACCESS2000\r\n");
    ini.close();

    ui::FakeServicesScope services;
    // appPath takes the folder without its trailing slash.
    services->appPath = root.chopped(1);
    // These globals are set before any of the windows is constructed.
    DbFolder = root;
    DbFileName = db;
    ConnType = QStringLiteral("ACCESS2000");

    frmExplo explo;
    explo.move(10, 10);
    explo.show();
    // Selects the tree row for header 1 (producer ELV, date 20260101).
    explo.tree().SetRow(rowOf(explo.tree(), QStringLiteral("ELV - 20260101")));
    explo.list().Select(3, 1);

    FrmProdottiExplo prodotti;
    prodotti.move(60, 120);
    prodotti.show();
    grid::FlexGrid& pt = prodotti.tree();
    // ELV is expanded before its date row "20260101" is searched for.
    pt.userToggleNode(rowOf(pt, QStringLiteral("ELV")));
    pt.SetRow(rowOf(pt, QStringLiteral("20260101")));

    FormTreeGeneric generic;
    generic.move(420, 60);
    generic.show();
    grid::FlexGrid& gt = generic.tree();
    gt.userToggleNode(rowOf(gt, QStringLiteral("Prezzi")));
    gt.userToggleNode(rowOf(gt, QStringLiteral("Fornitori")));
    gt.SetRow(rowOf(gt, QStringLiteral("Visualizza")) + 0);
    // "Prezzi" is looked up again after the two toggles, and the row just below it is selected.
    const int prezzi = rowOf(gt, QStringLiteral("Prezzi"));
    gt.SetRow(prezzi + 1);

    settle(800);
    // Each window is saved as its class name plus ".png" in the folder.
    for (QWidget* w : {static_cast<QWidget*>(&explo), static_cast<QWidget*>(&prodotti), static_cast<QWidget*>(&generic)})
        w->grab().save(root + w->metaObject()->className() + QStringLiteral(".png"));
    // Prints every prompt collected by the fake services.
    for (const QString& m : services->prompts())
        std::printf("message: %s\n", qPrintable(m));
    if (argc > 2)
        settle(QString::fromLocal8Bit(argv[2]).toInt() * 1000);
    return 0;
}
