/*
 * Gives SQLite lock waits one shared time allowance: sqliteHandleOf finds the raw handle, Install
 * points SQLite's busy callback at a SqliteLockWait, and onBusy sleeps in growing steps, counting
 * time against the process-wide timeout. BeginTransaction resets the count and keeps it across
 * statements until EndTransaction.
 */
#include "platform/ado/SqliteLockWait.h"

#include "platform/ado/Connection.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace ado {
namespace {

std::atomic<int> timeoutMs{BusyTimeoutMs};

} // namespace

sqlite3* sqliteHandleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    QSqlQuery q(db);
    // The handle is used only when the driver reports the linked library's SQLite version;
    // otherwise this returns null.
    if (!q.exec(QStringLiteral("SELECT sqlite_version()")) || !q.next()
        || q.value(0).toString() != QString::fromLatin1(sqlite3_libversion()))
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void SqliteLockWait::SetTimeout(int milliseconds)
{
    timeoutMs = std::max(0, milliseconds);
}

int SqliteLockWait::Timeout()
{
    return timeoutMs;
}

void SqliteLockWait::Install(sqlite3* handle)
{
    if (handle)
        sqlite3_busy_handler(handle, &SqliteLockWait::onBusy, this);
}

void SqliteLockWait::BeginTransaction()
{
    spentMs_ = 0;
    inTransaction_ = true;
}

int SqliteLockWait::onBusy(void* self, int attempt)
{
    auto* wait = static_cast<SqliteLockWait*>(self);
    // Outside a transaction, each statement's first attempt restarts the count.
    if (attempt == 0 && !wait->inTransaction_)
        wait->spentMs_ = 0;
    // With 5000 allowed and 4990 spent, 10 is left, so a 25 ms step shrinks to 10; the next call
    // finds nothing left and returns 0, which gives up.
    const qint64 left = qint64(timeoutMs) - wait->spentMs_;
    if (left <= 0)
        return 0;
    // Short sleeps first, as SQLite's own handler: most locks go quickly.
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int delay = attempt < int(std::size(kDelays)) ? kDelays[attempt] : 100;
    const int step = int(std::min<qint64>(delay, left));
    QElapsedTimer slept;
    slept.start();
    sqlite3_sleep(step);
    // The longer of the planned and the measured sleep is counted, so oversleeping still spends
    // the allowance.
    wait->spentMs_ += std::max<qint64>(step, slept.elapsed());
    return 1;
}

} // namespace ado
