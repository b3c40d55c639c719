/*
 * Test helpers that insert producers, price-list headers, articles and family rows straight into
 * the workspace database, then open the explorer window over that data and read its two grids. The
 * insert helpers return the new key by taking the largest identity value right after the insert.
 * open must run before any grid helper, because tree() and list() reach the grids through w.
 * select drives the tree with the same mouse-down then click sequence a user produces.
 */
#include "PriceExplorerFixture.h"

#include "shell/Globals.h"

namespace vqtest {

void PriceExplorerTest::producer(const QString& code, const QVariant& name)
{
    ws.Exec(QStringLiteral("INSERT INTO PRODUTTORI (PRODUTTORE, DESC_PRODUTTORE) VALUES (?, ?)"), {code, name});
}

qlonglong PriceExplorerTest::priceList(const QString& producer, const QString& number, const QString& date,
                                       const QString& description, const QString& version, const QString& lastChange)
{
    ws.Exec(QStringLiteral("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, P_IVA, N_LISTINO, DECORRENZA, ULTIMA_VARIAZIONE, "
                           "DESCRIZIONE, VERSIONE, LISTINO) VALUES (?, '01234567890', ?, ?, ?, ?, ?, 'LISTINO')"),
            {producer, number, date, lastChange, description, version});
    // The header's id is read as the largest IdListino right after the insert, so it names the row
    // just added only while ids keep growing.
    return ws.Scalar(QStringLiteral("SELECT MAX(IdListino) FROM ARTICOLI_TEMP_TES")).toLongLong();
}

qlonglong PriceExplorerTest::article(qlonglong idListino, const Article& a)
{
    ws.Exec(QStringLiteral("INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO, PRODOTTO, EAN, DESCRIZIONE, QTY_CARTONE, "
                           "PREZZO_GROSSISTA, PREZZO_PUBBLICO, UNITA_MIS, FAM_SCONTI, FAM_STATISTICHE) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {idListino, a.brand, a.product, a.ean, a.description, a.qtyCarton, a.wholesale, a.retail, a.unit,
             a.discountFamily, a.statisticFamily});
    return ws.Scalar(QStringLiteral("SELECT MAX(ID) FROM ARTICOLI_TEMP")).toLongLong();
}

void PriceExplorerTest::manyArticles(qlonglong idListino, int n, const QString& discountFamily)
{
    // A recursive CTE counts 1 to n so all n rows go in with one statement; article i gets product
    // Pi, EAN Ei, wholesale i * 0.5 and retail i, e.g. n = 3 gives P1 to P3 priced 0.5/1, 1/2 and
    // 1.5/3.
    ws.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO ARTICOLI_TEMP (IdListino, MARCHIO, PRODOTTO, EAN, DESCRIZIONE, "
                           "PREZZO_GROSSISTA, PREZZO_PUBBLICO, FAM_SCONTI) "
                           "SELECT %2, 'BIG', 'P' || i, 'E' || i, 'Articolo ' || i, i * 0.5, i, '%3' FROM n")
                .arg(n)
                .arg(idListino)
                .arg(discountFamily));
}

void PriceExplorerTest::family(const QString& table, const QString& producer, const QString& code,
                               const QVariant& description, const QString& brand)
{
    // An empty brand falls back to the producer code, so a call with producer AB1 and no brand
    // stores AB1 as both producer and brand.
    ws.Exec(QStringLiteral("INSERT INTO %1 (SIGLA_PRODUTTORE, MARCA_PRODUTTORE, CODICE, DESCRIZIONE) VALUES (?, ?, ?, ?)")
                .arg(table),
            {producer, brand.isEmpty() ? producer : brand, code, description});
}

FrmPrezziExplo& PriceExplorerTest::open(int vis)
{
    // The VIS setting is written and the globals reloaded before the window is built, so the new
    // window sees the requested family view mode.
    ws.WriteIni({{QStringLiteral("VIS"), QString::number(vis)}});
    ws.LoadGlobals();
    // Assigning a new window destroys any window from an earlier open in the same test.
    w = std::make_unique<FrmPrezziExplo>();
    w->resize(1000, 600);
    return *w;
}

int PriceExplorerTest::treeRow(const QString& text)
{
    for (int r = 0; r < tree().Rows(); ++r)
        if (tree().TextMatrix(r, 0) == text)
            return r;
    // A missing row is a non-fatal gtest failure: -1 comes back and the test goes on, so
    // select(text) passes -1 along.
    ADD_FAILURE() << "no tree row " << text.toStdString();
    return -1;
}

void PriceExplorerTest::select(int row)
{
    // Mouse-down on column 0 and then the click, in that order, as a real click on the row
    // produces.
    tree().userMouseDown(row, 0, grid::vbLeftButton, 0, 10, 10);
    tree().userClick();
}

QStringList PriceExplorerTest::column(int col)
{
    QStringList out;
    // Starts at row 1, so the list's first row is left out, unlike the tree helpers, which read
    // from row 0.
    for (int r = 1; r < list().Rows(); ++r)
        out << list().TextMatrix(r, col);
    return out;
}

QStringList PriceExplorerTest::treeTexts()
{
    QStringList out;
    // Each text is prefixed with one dot per outline level, e.g. a level-2 row F1 becomes "..F1",
    // so one list checks both the nesting and the texts.
    for (int r = 0; r < tree().Rows(); ++r)
        out << QString(tree().RowOutlineLevel(r), u'.') + tree().TextMatrix(r, 0);
    return out;
}

ArticleKey PriceExplorerTest::keyOf(qlonglong idListino, qlonglong id)
{
    return {idListino, id, 0};
}

std::optional<ArticleKey> PriceExplorerTest::keyAt(int row)
{
    // Reads the key stored as that list row's data; empty when the row carries none.
    return ArticleKey::OfRow(list(), row);
}

} // namespace vqtest
