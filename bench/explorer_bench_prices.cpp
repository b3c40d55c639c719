// The price-list explorer's figures: the real window, offscreen, over 200
// producers of 5 price lists each (100 articles per list, spread over 20
// families) and one price list of 100,000 articles: 200,000 articles.
//   tree_1000_lists_s     the window opened until its whole tree is built
//   article_list_100k_s   the big price list selected until every row shows with its key
//   article_list_ratio    that time over reading the same rows through Qt SQL alone
//   search_200k_s         a search over all articles matching a few hundred descriptions
//   delete_10k_s          10,000 articles of a 32,767-article price list ticked and
//                         deleted, until the rebuilt tree and list are shown
//   search_1m_s           a search over all articles listing 1,000,000 of them (a
//                         price list of that size added after the figures above)
//   search_1m_mb          the process's peak memory (MB) while that list fills and stands
//   delete_1m_s           that list's million articles, all ticked, deleted with "Elimina"
//                         until the rebuilt tree and list are shown
//   delete_1m_mb          what that deletion adds (MB) to the process's peak memory
#include "ExplorerBench.h"

#include "explorers/prices/ArticleKey.h"

#include "explorers/prices/ArticleListQuery.h"
#include "explorers/prices/FrmPrezziExplo.h"
#include "platform/ado/Connection.h"
#include "platform/ui/FakeServices.h"
#include "shell/Globals.h"
#include "shell/Varie.h"
#include "testkit/ExchangeFileBuilder.h"
#include "testkit/SchemaLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace explorerbench {
namespace {

constexpr int kProducers = 200;
constexpr int kListsPerProducer = 5;
constexpr int kArticlesPerList = 100;
constexpr int kFamilies = 20;
constexpr int kBigList = 100000;
constexpr int kRuns = 5;
constexpr int kDeletedList = 32767;
constexpr int kDeleted = 10000;
constexpr int kMillion = 1000000;
constexpr int kMillionRuns = 3;

// The fake's answers and records, with real yields to the event loop.
class BenchServices : public ui::FakeServices
{
public:
    void DoEvents() override
    {
        ++doEventsCount;
        QCoreApplication::processEvents();
    }
};

QStringList dataStatements()
{
    QStringList sql{QStringLiteral("BEGIN")};
    for (int p = 0; p < kProducers; ++p) {
        const QString code = QStringLiteral("P%1").arg(p, 2, 36, QLatin1Char('0')).toUpper();
        sql << QStringLiteral("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES ('%1', 'Produttore %2')").arg(code).arg(p);
        for (int f = 0; f < kFamilies; ++f) {
            sql << QStringLiteral("INSERT INTO FAM_SCONTI VALUES ('%1', '%1', '%1F%2', 'Famiglia di sconto %2')").arg(code).arg(f);
            sql << QStringLiteral("INSERT INTO FAM_STATISTICHE VALUES ('%1', '%1', '%1T%2', 'Famiglia statistica %2')").arg(code).arg(f);
        }
        for (int l = 0; l < kListsPerProducer; ++l)
            sql << QStringLiteral("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, ULTIMA_VARIAZIONE, "
                                  "DESCRIZIONE, VERSIONE, LISTINO) VALUES ('%1', '01234567890', '%2', '202%3%4', '20260101', "
                                  "'Listino %2', '1', 'LISTINO QUIRA')")
                       .arg(code)
                       .arg(l + 1, 6, 10, QLatin1Char('0'))
                       .arg(l)
                       .arg(QStringLiteral("0115"));
    }
    sql << QStringLiteral("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES ('BIG', 'Grande Produttore')");
    for (int f = 0; f < kFamilies; ++f) {
        sql << QStringLiteral("INSERT INTO FAM_SCONTI VALUES ('BIG', 'BIG', 'BIGF%1', 'Famiglia di sconto %1')").arg(f);
        sql << QStringLiteral("INSERT INTO FAM_STATISTICHE VALUES ('BIG', 'BIG', 'BIGT%1', 'Famiglia statistica %1')").arg(f);
    }
    sql << QStringLiteral("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, ULTIMA_VARIAZIONE, "
                          "DESCRIZIONE, VERSIONE, LISTINO) VALUES ('BIG', '01234567890', '999999', '20260101', '20260101', "
                          "'Listino grande', '1', 'LISTINO QUIRA')");
    // Articles: every 500th description holds the searched word.
    const QString articles = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO, PRODOTTO, EAN, DESCRIZIONE, QTY_CARTONE, QTY_MULT_ORD, "
        "QTY_MIN_ORD, PREZZO_GROSSISTA, PREZZO_PUBBLICO, VALUTA, UNITA_MIS, STATO, VARIAZIONE, FAM_SCONTI, FAM_STATISTICHE) "
        "SELECT t.IdListino, t.PRODUTTORE, t.PRODUTTORE || 'C' || (t.IdListino * 1000000 + i), '8000000' || i, "
        "CASE WHEN (t.IdListino * 100 + i) % 500 = 7 THEN 'Ventola assiale modello ' ELSE 'Articolo elettrico modello ' END || i, "
        "'00010', '00001', '00001', i * 0.25 + 1, i * 0.5 + 2, 'EUR', 'PCE', '3', '20260101', "
        "t.PRODUTTORE || 'F' || (i % %2), t.PRODUTTORE || 'T' || (i % %2) "
        "FROM ARTICOLI_TEMP_TES t CROSS JOIN n WHERE %3");
    sql << articles.arg(kArticlesPerList).arg(kFamilies).arg(QStringLiteral("t.PRODUTTORE <> 'BIG'"));
    sql << articles.arg(kBigList).arg(kFamilies).arg(QStringLiteral("t.PRODUTTORE = 'BIG'"));
    sql << QStringLiteral("COMMIT");
    return sql;
}

void writeIni(const QString& root, const QString& dbFolder, const QString& dbName, const char* kind)
{
    QByteArray ini = "[QUIRA]\r\nPATHDB=" + dbFolder.toUtf8() + "\r\nNOMEDB=" + dbName.toUtf8() + "\r\nPATHIMG=" + root.toUtf8()
                     + "/img/\r\nPATHFILE=" + root.toUtf8() + "/import/\r\nVIS=0\r\nConnection=" + kind + "\r\n";
    testkit::WriteFile(root + QStringLiteral("/LORP.INI"), ini);
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

int treeRowOf(FrmPrezziExplo& w, const QString& text)
{
    for (int r = 0; r < w.tree().Rows(); ++r)
        if (w.tree().TextMatrix(r, 0) == text)
            return r;
    return -1;
}

void selectRow(FrmPrezziExplo& w, int row)
{
    w.tree().userMouseDown(row, 0, grid::vbLeftButton, 0, 10, 10);
    w.tree().userClick();
}

// A price list of count articles under producer, made by the database itself
// in one statement: product, EAN and description are SQL expressions of the
// article's number i; its families are spread over kFamilies codes.
void addGeneratedList(ado::Connection& c, const QString& producer, const QString& number, const QString& description,
                      int count, const QString& product, const QString& ean, const QString& articleDescription,
                      const QString& familyPrefix)
{
    c.Execute(QStringLiteral("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, ULTIMA_VARIAZIONE, "
                             "DESCRIZIONE, VERSIONE, LISTINO) VALUES (?, '01234567890', ?, '20260101', '20260101', ?, '1', "
                             "'LISTINO QUIRA')"),
              {producer, number, description});
    c.Execute(QStringLiteral(
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                  "INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO, PRODOTTO, EAN, DESCRIZIONE, QTY_CARTONE, "
                  "PREZZO_GROSSISTA, PREZZO_PUBBLICO, VALUTA, UNITA_MIS, STATO, VARIAZIONE, FAM_SCONTI, FAM_STATISTICHE) "
                  "SELECT t.IdListino, t.PRODUTTORE, %3, %4, %5, '00010', i * 0.25 + 1, i * 0.5 + 2, 'EUR', 'PCE', '3', "
                  "'20260101', '%6F' || (i % %2), '%6T' || (i % %2) "
                  "FROM ARTICOLI_TEMP_TES t CROSS JOIN n WHERE t.PRODUTTORE = ?")
                  .arg(count)
                  .arg(kFamilies)
                  .arg(product, ean, articleDescription, familyPrefix),
              {producer});
}

// A price list of 32,767 articles, the longest the exchange files are
// expected to hold, loaded afresh for each run under its own producer.
void loadListToDelete()
{
    OpenConnection(DbLocation());
    const ado::ConnectionPtr c = DbConnection;
    c->Execute(QStringLiteral("DELETE FROM ARTICOLI_TEMP WHERE IdListino IN "
                              "(SELECT IdListino FROM ARTICOLI_TEMP_TES WHERE PRODUTTORE = 'DEL')"));
    c->Execute(QStringLiteral("DELETE FROM ARTICOLI_TEMP_TES WHERE PRODUTTORE = 'DEL'"));
    addGeneratedList(*c, QStringLiteral("DEL"), QStringLiteral("777777"), QStringLiteral("Listino da sfoltire"),
                     kDeletedList, QStringLiteral("'DELC' || i"), QStringLiteral("'8000000' || i"),
                     QStringLiteral("'Articolo da eliminare ' || i"), QStringLiteral("BIG"));
}

void measureDeletion(FrmPrezziExplo& w, Engine engine)
{
    auto& fake = static_cast<ui::FakeServices&>(ui::services());
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        loadListToDelete();
        w.InitControls();
        w.ShowFirstLevel();
        const int row = treeRowOf(w, QStringLiteral("Listino nr 777777 del 01/01/2026"));
        if (row < 0) {
            std::fprintf(stderr, "the price list to delete from is not in the tree\n");
            return;
        }
        selectRow(w, row);
        if (w.list().Rows() - 1 != kDeletedList)
            std::fprintf(stderr, "warning: %d articles listed to delete from\n", w.list().Rows() - 1);
        fake.answers = {ui::vbYes};
        QElapsedTimer t;
        t.start();
        // Every third article, as a user picks them out of the list.
        grid::FlexGrid& l = w.list();
        for (int i = 0; i < kDeleted; ++i)
            l.SetTextMatrix(1 + 3 * i, 8, QStringLiteral("-1"));
        w.cmdDelete_Click();
        times.push_back(seconds(t));
        OpenConnection(DbLocation());
        QSqlQuery count(DbConnection->database());
        count.exec(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI_TEMP INNER JOIN ARTICOLI_TEMP_TES "
                                  "ON ARTICOLI_TEMP_TES.IdListino = ARTICOLI_TEMP.IdListino WHERE PRODUTTORE = 'DEL'"));
        const int left = count.next() ? count.value(0).toInt() : -1;
        if (left != kDeletedList - kDeleted || w.tree().Row() != 0)
            std::fprintf(stderr, "warning: %d articles left, tree row %d\n", left, w.tree().Row());
    }
    Print(QStringLiteral("delete_10k_s"), median(times), engine);
}

// A price list of a million articles, made by the database itself in one statement.
void loadMillion()
{
    OpenConnection(DbLocation());
    const ado::ConnectionPtr c = DbConnection;
    c->Execute(QStringLiteral("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES ('MIL', 'Produttore del milione')"));
    addGeneratedList(*c, QStringLiteral("MIL"), QStringLiteral("888888"), QStringLiteral("Listino del milione"), kMillion,
                     QStringLiteral("'MILC' || (1000000 + i)"), QStringLiteral("'80' || (10000000000 + i)"),
                     QStringLiteral("'Morsetto di derivazione modello ' || i"), QStringLiteral("MIL"));
    // The server plans with what it knows of the tables, as after an import.
    if (c->IsPostgres())
        c->Execute(QStringLiteral("ANALYZE"));
}

void measureMillion(FrmPrezziExplo& w, Engine engine)
{
    QElapsedTimer load;
    load.start();
    loadMillion();
    std::fprintf(stderr, "a million articles loaded in %.1f s\n", seconds(load));
    w.TxtCerca->setText(engine == Engine::Sqlite ? QStringLiteral("*morsetto*") : QStringLiteral("%morsetto%"));
    std::vector<double> times;
    double peak = 0;
    for (int run = 0; run < kMillionRuns; ++run) {
        selectRow(w, 0); // the list emptied first: its rows are not part of the figure
        ResetPeak();
        QElapsedTimer t;
        t.start();
        w.cmdFilter_Click();
        times.push_back(seconds(t));
        peak = std::max(peak, PeakSinceReset());
        if (w.list().Rows() - 1 != kMillion || w.list().RowData(kMillion).isNull())
            std::fprintf(stderr, "warning: the search listed %d articles\n", w.list().Rows() - 1);
    }
    Print(QStringLiteral("search_1m_s"), median(times), engine);
    Print(QStringLiteral("search_1m_mb"), peak, engine);

    // Every article listed, ticked, and deleted: once, the list goes with it.
    auto& fake = static_cast<ui::FakeServices&>(ui::services());
    w.cmdSelectAll_Click();
    ResetPeak();
    const double before = PeakSinceReset();
    fake.answers = {ui::vbYes};
    QElapsedTimer t;
    t.start();
    w.cmdDelete_Click();
    const double deletion = seconds(t);
    const double added = PeakSinceReset() - before;
    OpenConnection(DbLocation());
    QSqlQuery count(DbConnection->database());
    count.exec(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI_TEMP_TES WHERE PRODUTTORE = 'MIL'"));
    const int left = count.next() ? count.value(0).toInt() : -1;
    if (left != 0 || w.tree().Row() != 0)
        std::fprintf(stderr, "warning: %d price lists of a million left, tree row %d\n", left, w.tree().Row());
    Print(QStringLiteral("delete_1m_s"), deletion, engine);
    Print(QStringLiteral("delete_1m_mb"), added, engine);
}

void measure(Engine engine)
{
    // The tree: the window made and shown until its whole tree stands.
    const int expectedTreeRows = 1 + kProducers + 1 + kProducers * kListsPerProducer + 1
                                 + (kProducers * kListsPerProducer + 1) * kFamilies;
    std::vector<double> times;
    std::unique_ptr<FrmPrezziExplo> window;
    for (int run = 0; run < kRuns; ++run) {
        window.reset();
        QElapsedTimer t;
        t.start();
        window = std::make_unique<FrmPrezziExplo>();
        window->resize(1280, 800);
        window->show();
        window->UpdateLayout();
        times.push_back(seconds(t));
        if (window->tree().Rows() != expectedTreeRows)
            std::fprintf(stderr, "warning: %d tree rows, expected %d\n", window->tree().Rows(), expectedTreeRows);
    }
    Print(QStringLiteral("tree_1000_lists_s"), median(times), engine);

    // The big price list.
    FrmPrezziExplo& w = *window;
    const int bigRow = treeRowOf(w, QStringLiteral("Listino nr 999999 del 01/01/2026"));
    if (bigRow < 0) {
        std::fprintf(stderr, "the big price list is not in the tree\n");
        return;
    }
    const QVariant bigId = w.tree().RowData(bigRow).toString().section(u'|', 0, 0).toLongLong();
    times.clear();
    for (int run = 0; run < kRuns; ++run) {
        selectRow(w, 0);
        QElapsedTimer t;
        t.start();
        selectRow(w, bigRow);
        times.push_back(seconds(t));
        const grid::FlexGrid& l = w.list();
        if (l.Rows() - 1 != kBigList || !ArticleKey::OfRow(l, kBigList) || !ArticleKey::OfRow(l, 1))
            std::fprintf(stderr, "warning: %d rows listed, or a row without its key\n", l.Rows() - 1);
    }
    const double listSeconds = median(times);
    Print(QStringLiteral("article_list_100k_s"), listSeconds, engine);

    // The same rows through Qt SQL alone, on the same connection.
    const prices::ArticleListQuery query(0);
    const QString sql = query.nodeArticlesStatement(std::nullopt);
    times.clear();
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        OpenConnection(DbLocation());
        QSqlQuery q(DbConnection->database());
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(bigId);
        q.exec();
        int rows = 0;
        while (q.next()) {
            for (int c = 0; c < 10; ++c)
                (void)q.value(c);
            ++rows;
        }
        times.push_back(seconds(t));
        if (rows != kBigList)
            std::fprintf(stderr, "warning: Qt SQL read %d rows\n", rows);
    }
    Print(QStringLiteral("article_list_ratio"), listSeconds / median(times), engine);

    // A search over all articles.
    w.TxtCerca->setText(engine == Engine::Sqlite ? QStringLiteral("*ventola*") : QStringLiteral("%ventola%"));
    times.clear();
    int found = 0;
    for (int run = 0; run < kRuns; ++run) {
        selectRow(w, 0);
        QElapsedTimer t;
        t.start();
        w.cmdFilter_Click();
        times.push_back(seconds(t));
        found = w.list().Rows() - 1;
    }
    if (found < 100 || found > 1000)
        std::fprintf(stderr, "warning: the search found %d articles\n", found);
    Print(QStringLiteral("search_200k_s"), median(times), engine);

    measureDeletion(w, engine);
    measureMillion(w, engine);
}

} // namespace

void RunPriceExplorer(Engine engine)
{
    auto services = std::make_unique<BenchServices>();
    BenchServices* fake = services.get();
    std::unique_ptr<ui::CoreServices> previous = ui::setServices(std::move(services));
    QTemporaryDir dir;
    const QString root = dir.path();
    fake->appPath = root;
    QString pgName;
    bool ready = false;
    if (engine == Engine::Sqlite) {
        const QString file = root + QStringLiteral("/quira.sqlite");
        ready = testkit::CreateSqliteDatabase(file).isEmpty()
                && testkit::RunStatements(QStringLiteral("QSQLITE"), file, dataStatements()).isEmpty();
        DbFolder = root + u'/';
        DbFileName = QStringLiteral("quira.sqlite");
        writeIni(root, DbFolder, DbFileName, "ACCESS2000");
    } else {
        pgName = QStringLiteral("vq_explorer_bench_%1").arg(QCoreApplication::applicationPid());
        ready = testkit::CreatePostgresDatabase(pgName).isEmpty()
                && testkit::RunStatements(QStringLiteral("QPSQL"), pgName, dataStatements()).isEmpty();
        if (ready)
            testkit::RunStatements(QStringLiteral("QPSQL"), pgName, {QStringLiteral("ANALYZE")});
        DbFolder.clear();
        DbFileName = pgName + QStringLiteral(".sql");
        writeIni(root, DbFolder, DbFileName, "SQL");
    }
    if (ready) {
        ImageFolder = root + QStringLiteral("/img/");
        FamilyViewMode = 0;
        measure(engine);
    } else {
        std::fprintf(stderr, "cannot make the price-list explorer's database\n");
    }
    DbConnection.reset();
    DbRecordset.reset();
    ado::closeAllPooledConnections();
    if (!pgName.isEmpty())
        testkit::DropPostgresDatabase(pgName);
    ui::setServices(std::move(previous));
}

} // namespace explorerbench
