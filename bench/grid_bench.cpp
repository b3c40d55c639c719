#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridView.h"
#include "testkit/SchemaLoader.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kArticles = 32767;

QString itemText(int i)
{
    return QStringLiteral("Marca %1\tP%2\t%3\tDescrizione articolo numero %1\t%4\t%5\tPZ\t%6\t0")
        .arg(i % 97)
        .arg(i % 13)
        .arg(1000000 + i)
        .arg(1234.5 + i)
        .arg(999.25 + i)
        .arg(i % 50);
}

// 32,767 articles of nine columns in a SQLite database, read once; the
// benchmark times the binding, not the query.
ado::RecordsetPtr articleRecordset()
{
    static QTemporaryDir dir;
    static ado::RecordsetPtr rs;
    if (rs)
        return rs;
    const QString path = dir.filePath("bench.mdb");
    if (const QString err = testkit::CreateSqliteDatabase(path); !err.isEmpty())
        qFatal("%s", qPrintable(err));
    auto conn = std::make_shared<ado::Connection>();
    conn->ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=" + path;
    conn->Open();
    conn->Execute("CREATE TABLE B (MARCHIO TEXT, PRODUTTORE TEXT, PRODOTTO TEXT, DESCRIZIONE TEXT, "
                  "PREZZO_PUBBLICO REAL, PREZZO_GROSSISTA REAL, UNITA_MIS TEXT, QTY_CARTONE INTEGER, elimina INTEGER)");
    conn->BeginTrans();
    for (int i = 0; i < kArticles; ++i) {
        const QStringList p = itemText(i).split(u'\t');
        conn->Execute("INSERT INTO B VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {p[0], p[1], p[2], p[3], p[4].toDouble(), p[5].toDouble(), p[6], p[7].toInt(), 0});
    }
    conn->CommitTrans();
    rs = std::make_shared<ado::Recordset>();
    rs->ActiveConnection = conn;
    rs->Source = "SELECT MARCHIO, PRODUTTORE, PRODOTTO, DESCRIZIONE, PREZZO_PUBBLICO, PREZZO_GROSSISTA, "
                 "UNITA_MIS, QTY_CARTONE, elimina FROM B";
    rs->CursorType = ado::adOpenStatic;
    rs->Open();
    rs->Rows();
    return rs;
}

void BM_BindRecordset(benchmark::State& state)
{
    const ado::RecordsetPtr rs = articleRecordset();
    grid::FlexGrid g;
    for (auto _ : state) {
        g.SetDataSource(rs);
        benchmark::DoNotOptimize(g.Rows());
    }
    state.counters["rows"] = g.Rows() - 1;
}
BENCHMARK(BM_BindRecordset)->Unit(benchmark::kMillisecond);

void BM_AddItem10000(benchmark::State& state)
{
    QStringList items;
    for (int i = 0; i < 10000; ++i)
        items << itemText(i);
    for (auto _ : state) {
        grid::FlexGrid g;
        g.SetCols(9);
        for (const QString& item : items)
            g.AddItem(item);
        benchmark::DoNotOptimize(g.Rows());
    }
}
BENCHMARK(BM_AddItem10000)->Unit(benchmark::kMillisecond);

// Price lists as the import list sorts them: producer ascending, effective
// date (DD/MM/YYYY) descending, over columns 1 to 13.
void BM_Sort10000(benchmark::State& state)
{
    QStringList items;
    for (int i = 0; i < 10000; ++i)
        items << QStringLiteral("f%1.txt\tProduttore %2\t12.5\t\t\t0\t\tP%2\t%3\t%4\t%5/%6/20%7\t\tDescr\t001")
                     .arg(i)
                     .arg(i % 300)
                     .arg(QString::number(i % 300).rightJustified(3, u'0'))
                     .arg(i * 7 % 1000000, 6, 10, QLatin1Char('0'))
                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                     .arg(i % 20, 2, 10, QLatin1Char('0'));
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<grid::FlexGrid>();
        g->SetCols(15);
        for (const QString& item : items)
            g->AddItem(item);
        for (int r = 1; r < g->Rows(); ++r)
            g->SetRowData(r, g->TextMatrix(r, 0));
        g->SetColSort(8, grid::flexSortGenericAscending);
        g->SetColSort(10, grid::flexSortGenericDescending);
        g->Select(1, 1, g->Rows() - 1, 13);
        state.ResumeTiming();
        g->SetSort(grid::flexSortUseColSort);
        benchmark::DoNotOptimize(g->TextMatrix(1, 8));
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Sort10000)->Unit(benchmark::kMillisecond);

// An article list of n rows as the price-list explorer shows it (nine
// columns, the last one ticks, a value in each row's RowData), made once per size.
grid::FlexGrid& articleList(int n)
{
    static std::map<int, std::unique_ptr<grid::FlexGrid>> lists;
    std::unique_ptr<grid::FlexGrid>& g = lists[n];
    if (!g) {
        g = std::make_unique<grid::FlexGrid>();
        g->SetCols(9);
        g->SetColDataType(8, grid::flexDTBoolean);
        for (int i = 0; i < n; ++i)
            g->AddItem(itemText(i));
        for (int r = 1; r < g->Rows(); ++r)
            g->SetRowData(r, QVariant::fromValue(QPoint(1, r)));
    }
    return *g;
}

// A click on a heading: args are the rows and the column (4 a price, 3 the description).
void BM_SortByHeading(benchmark::State& state)
{
    grid::FlexGrid& g = articleList(int(state.range(0)));
    int order = grid::flexSortGenericAscending;
    for (auto _ : state) {
        g.sortByColumn(int(state.range(1)), order);
        order = order == grid::flexSortGenericAscending ? grid::flexSortGenericDescending : grid::flexSortGenericAscending;
    }
}
BENCHMARK(BM_SortByHeading)->Args({100000, 4})->Args({1000000, 4})->Args({100000, 3})->Args({1000000, 3})->Unit(benchmark::kMillisecond);

// "Seleziona tutto" and "Deseleziona tutto": every row's tick set.
void BM_TickEveryRow(benchmark::State& state)
{
    grid::FlexGrid& g = articleList(int(state.range(0)));
    bool ticked = false;
    for (auto _ : state) {
        ticked = !ticked;
        const QString text = ticked ? QStringLiteral("-1") : QStringLiteral("0");
        for (int r = 1; r < g.Rows(); ++r)
            g.SetTextMatrix(r, 8, text);
    }
}
BENCHMARK(BM_TickEveryRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Type-ahead that finds its row at the end of the list (product codes are unique).
void BM_TypeAheadToTheLastRow(benchmark::State& state)
{
    grid::FlexGrid& g = articleList(int(state.range(0)));
    const QString typed = g.TextMatrix(g.Rows() - 1, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(g.FindRow(typed, -1, 2));
}
BENCHMARK(BM_TypeAheadToTheLastRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A shift-click selecting every row, then a click on one.
void BM_SelectEveryRow(benchmark::State& state)
{
    grid::FlexGrid& g = articleList(int(state.range(0)));
    for (auto _ : state) {
        g.userMouseDown(1, 0, grid::vbLeftButton, 0, 0, 0);
        g.userMouseDown(g.Rows() - 1, 0, grid::vbLeftButton, grid::vbShiftMask, 0, 0);
        benchmark::DoNotOptimize(g.SelectedRows());
    }
}
BENCHMARK(BM_SelectEveryRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The widths of the product codes and the descriptions, as a view measures
// them: args are the rows and the column (2 the code, 3 the description).
void BM_AutoSize(benchmark::State& state)
{
    grid::FlexGrid& g = articleList(int(state.range(0)));
    grid::FlexGridView view(g);
    const int col = int(state.range(1));
    for (auto _ : state) {
        g.AutoSize(col, col);
        benchmark::DoNotOptimize(g.ColWidth(col));
    }
}
BENCHMARK(BM_AutoSize)->Args({100000, 2})->Args({1000000, 2})->Args({100000, 3})->Args({1000000, 3})->Unit(benchmark::kMillisecond);

// A tree of 5,000 nodes (root, 100 producers, 49 price lists each, a few
// families under each), closed node by node as the price-list tree is after
// it is built, then laid out once for painting.
std::unique_ptr<grid::FlexGrid> bigTree(int nodes, int leavesPerList)
{
    auto g = std::make_unique<grid::FlexGrid>();
    g->SetCols(1);
    g->SetRows(0);
    g->SetFixedRows(0);
    const auto node = [&](const QString& text, int level) {
        g->AddItem(text);
        g->SetIsSubtotal(g->Rows() - 1, true);
        g->SetRowOutlineLevel(g->Rows() - 1, level);
    };
    node("PRODUTTORE", 0);
    for (int p = 0; g->Rows() < nodes; ++p) {
        node(QStringLiteral("Produttore %1 - P%1").arg(p), 1);
        for (int l = 0; l < 49 && g->Rows() < nodes; ++l) {
            node(QStringLiteral("Listino %1").arg(l), 2);
            for (int f = 0; f < leavesPerList && g->Rows() < nodes; ++f)
                node(QStringLiteral("Famiglia %1").arg(f), 4);
        }
    }
    return g;
}

void BM_CollapseOutline5000(benchmark::State& state)
{
    auto g = bigTree(5000, 0);
    for (auto _ : state) {
        for (int r = 1; r < g->Rows(); ++r)
            g->SetIsCollapsed(r, grid::flexOutlineCollapsed);
        benchmark::DoNotOptimize(g->shownRows().size());
        state.PauseTiming();
        g->Outline(99); // everything open again
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CollapseOutline5000)->Unit(benchmark::kMillisecond);

void BM_OutlineCall5000(benchmark::State& state)
{
    auto g = bigTree(5000, 0);
    int level = 1;
    for (auto _ : state) {
        g->Outline(level);
        benchmark::DoNotOptimize(g->shownRows().size());
        level = level == 1 ? 3 : 1;
    }
}
BENCHMARK(BM_OutlineCall5000)->Unit(benchmark::kMillisecond);

// One frame of a 32,767-row list scrolled a page at a time, painted into an image.
void paintFrames(benchmark::State& state, grid::FlexGridView& view)
{
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["shownRows"] = double(view.grid().shownRows().size());
}

void BM_PaintList32767(benchmark::State& state)
{
    grid::FlexGridView view;
    view.grid().SetDataSource(articleRecordset());
    view.grid().SetColDataType(8, grid::flexDTBoolean);
    view.grid().SetColFormat(4, "#,###.##");
    paintFrames(state, view);
}
BENCHMARK(BM_PaintList32767)->Unit(benchmark::kMillisecond);

void BM_PaintTreeWithClosedNodes32767(benchmark::State& state)
{
    auto g = bigTree(32767, 5);
    g->SetSetting(82, 4);
    g->SetSetting(28, true);
    g->Outline(2); // producers open, price lists closed: most rows hidden
    grid::FlexGridView view(*g);
    paintFrames(state, view);
}
BENCHMARK(BM_PaintTreeWithClosedNodes32767)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ado::closeAllPooledConnections();
    return 0;
}
