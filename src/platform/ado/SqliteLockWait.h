#pragma once

#include <QtGlobal>

class QSqlDatabase;
struct sqlite3;

namespace ado {

// The driver's SQLite handle, when the driver runs on the SQLite library we
// link (a driver built with its own copy is left alone); null otherwise.
sqlite3* sqliteHandleOf(const QSqlDatabase& db);

// How long one action waits, in all, for locks that other programs hold on a
// SQLite file. SQLite's own busy timeout counts each wait afresh: a long
// deletion behind another program's read transaction waits the whole timeout
// at every statement that has to write pages out, so the window stays frozen
// for as long as the reader holds on. Here the waits of one transaction share
// one allowance; once it is spent, every further wait gives up at once and
// the transaction fails whole, said as another desk's lock (SQLite's "database
// is locked"). A statement outside a transaction has the allowance to itself.
class SqliteLockWait
{
public:
    // The allowance of every action, in milliseconds (5000 unless changed;
    // tests shorten it).
    static void SetTimeout(int milliseconds);
    static int Timeout();

    // Waits for the handle's locks go through this object from now on. The
    // object must outlive the handle or be uninstalled first.
    void Install(sqlite3* handle);

    // A transaction starts with the whole allowance; its waits draw on it
    // until it ends.
    void BeginTransaction();
    void EndTransaction() { inTransaction_ = false; }

private:
    static int onBusy(void* self, int attempt);

    qint64 spentMs_ = 0;
    bool inTransaction_ = false;
};

} // namespace ado
