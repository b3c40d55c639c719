/*
 * Provides database checks and inputs for the import tests. It renders the price-list and family
 * tables as text snapshots to compare before and after an import, and installs an engine-specific
 * trigger that rejects chosen inserts. It also generates a price-list file with numbered articles.
 */
#include "ImportFixture.h"

#include "testkit/SchemaLoader.h"

namespace vqtest {

QStringList DatabaseSnapshot(Workspace& ws)
{
    QStringList out;
    // Fixed ORDER BY clauses keep the snapshot independent of storage order, and each SQL text is
    // written before its rows so the tables stay apart in a diff.
    for (const char* sql : {"SELECT * FROM ARTICOLI_TEMP_TES ORDER BY IdListino",
                            "SELECT * FROM ARTICOLI_TEMP ORDER BY ID",
                            "SELECT * FROM FAM_SCONTI ORDER BY SIGLA_PRODUTTORE, CODICE, DESCRIZIONE",
                            "SELECT * FROM FAM_STATISTICHE ORDER BY SIGLA_PRODUTTORE, CODICE, DESCRIZIONE"}) {
        out << QString::fromLatin1(sql);
        for (const QVariantList& row : ws.Rows(QString::fromLatin1(sql))) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join(u'|');
        }
    }
    return out;
}

QStringList FamilyRows(Workspace& ws, const QString& table)
{
    QStringList out;
    for (const QVariantList& row : ws.Rows(QStringLiteral("SELECT * FROM ") + table)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(u'|');
    }
    // The query has no ORDER BY, so the rows are sorted as joined text and the result does not
    // depend on the order the engine returns them in.
    out.sort();
    return out;
}

void FailInsertsWhere(Workspace& ws, const QString& table, const QString& column, const QString& value)
{
    QStringList statements;
    QString driver;
    QString database;
    if (ws.engine() == Engine::Sqlite) {
        driver = QStringLiteral("QSQLITE");
        database = ws.root() + QStringLiteral("/") + ws.dbFileName();
        // SQLite allows a WHEN clause on the trigger and aborts the insert with RAISE(ABORT).
        statements << QStringLiteral("CREATE TRIGGER vq_fail BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                                     "BEGIN SELECT RAISE(ABORT, 'inserimento rifiutato dalla prova'); END")
                          .arg(table, column, value);
    } else {
        driver = QStringLiteral("QPSQL");
        // For PostgreSQL the database is named by the file name without its last four characters.
        database = ws.dbFileName().chopped(4);
        // PostgreSQL needs a separate trigger function; the names are lowercased because
        // PostgreSQL folds unquoted identifiers to lowercase.
        statements << QStringLiteral("CREATE FUNCTION vq_fail() RETURNS trigger AS $$ BEGIN "
                                     "IF NEW.%1 = '%2' THEN RAISE EXCEPTION 'inserimento rifiutato dalla prova'; "
                                     "END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                          .arg(column.toLower(), value)
                   << QStringLiteral("CREATE TRIGGER vq_fail BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION vq_fail()")
                          .arg(table.toLower());
    }
    // The statements run through testkit::RunStatements, and an empty returned string means no
    // error was reported.
    const QString error = testkit::RunStatements(driver, database, statements);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

testkit::PriceListFile PriceList(const QString& producer, int articles, const QString& vat)
{
    testkit::PriceListFile f;
    f.header.producer = producer;
    f.header.vat = vat;
    f.header.description = QStringLiteral("Listino %1").arg(producer);
    f.articles.reserve(size_t(articles));
    for (int i = 0; i < articles; ++i) {
        testkit::Article a;
        a.brand = producer;
        a.product = QStringLiteral("%1-%2").arg(producer).arg(i);
        // The EAN is 800 followed by i padded to ten digits; for example, i = 7 gives
        // 8000000000007.
        a.ean = QStringLiteral("800%1").arg(i, 10, 10, QLatin1Char('0'));
        a.description = QStringLiteral("Articolo %1").arg(i);
        // The wholesale price rises by 0.01 per article: i = 0 gives 1 and i = 25 gives 1.25.
        a.wholesale = testkit::PriceText(1 + i / 100.0);
        f.articles.push_back(a);
    }
    return f;
}

} // namespace vqtest
