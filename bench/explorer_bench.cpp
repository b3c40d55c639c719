// Drives the real explorer windows offscreen over large databases and prints
// their figures; see ExplorerBench.h.
#include "ExplorerBench.h"

#include "platform/ado/Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace explorerbench {

// Times each call separately, sorts the times and takes the one at index size/2: for 5 runs the
// third smallest, for 4 runs the upper of the two middle times.
double MedianSeconds(int runs, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Print(const QString& name, double value, Engine engine)
{
    QString n = name;
    // On PostgreSQL, family_tree_500_s becomes family_tree_500_pg_s and article_list_ratio becomes
    // article_list_ratio_pg.
    if (engine == Engine::Postgres)
        n = n.endsWith(QLatin1String("_s")) ? n.left(n.size() - 2) + QStringLiteral("_pg_s") : n + QStringLiteral("_pg");
    std::printf("%s=%.3f\n", qPrintable(n), value);
    // Flushed so that each figure shows at once, even when stdout is a pipe and later parts take
    // long.
    std::fflush(stdout);
}

namespace {

bool postgresAnswers()
{
    QProcess p;
    // Runs "select 1" on the database postgres with libpq's default host and user; only the exit
    // code matters.
    p.start(QStringLiteral("psql"), {QStringLiteral("-Atc"), QStringLiteral("select 1"), QStringLiteral("postgres")});
    // A psql that fails to start, fails, or takes over five seconds counts as no server.
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

// The highest peak seen before the last ResetPeak, since a reset starts VmHWM again.
double peakBeforeReset = 0;

} // namespace

double PeakSinceReset()
{
    // VmHWM is given in kB: "VmHWM:  204800 kB" gives 200.0 MB; with no such line the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double ProcessPeak()
{
    return std::max(peakBeforeReset, PeakSinceReset());
}

void ResetPeak()
{
    // Saved before clear_refs is written, because writing 5 starts VmHWM again at the current
    // resident size.
    peakBeforeReset = ProcessPeak();
    // Free heap is given back first, so the new peak starts from what is really in use.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace explorerbench

int main(int argc, char* argv[])
{
    // Set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace explorerbench;
    // SQLite always runs; PostgreSQL is added only when psql answers.
    std::vector<Engine> engines{Engine::Sqlite};
    if (postgresAnswers())
        engines.push_back(Engine::Postgres);
    for (Engine e : engines) {
        RunPriceExplorer(e);
        RunFamilyExplorers(e);
    }
    ado::closeAllPooledConnections();
    // ProcessPeak also counts the peaks saved before each reset.
    std::printf("peak_rss_mb=%.1f\n", ProcessPeak());
    return 0;
}
