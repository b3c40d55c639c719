#pragma once

#include <QString>

#include <functional>
#include <vector>

// The explorer benchmark: each window's part adds its figures. A part runs
// once on SQLite and, when a server answers with libpq's defaults, once on
// PostgreSQL; it prints one "name=value" line per figure (median of runs),
// with "_pg" after the name for PostgreSQL.
namespace explorerbench {

enum class Engine { Sqlite, Postgres };

// Median of the times (seconds) that run gives over several calls.
double MedianSeconds(int runs, const std::function<void()>& run);
// "name=value", with _pg inserted before a trailing "_s" (or appended) on PostgreSQL.
void Print(const QString& name, double value, Engine engine);

// The process's peak resident memory (MB) since the last ResetPeak, and over
// the whole run.
double PeakSinceReset();
double ProcessPeak();
// Starts a new peak at what the process holds now, freed memory given back first.
void ResetPeak();

void RunPriceExplorer(Engine engine);
void RunFamilyExplorers(Engine engine);

} // namespace explorerbench
