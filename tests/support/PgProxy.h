#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

namespace vqtest {

// A PostgreSQL server seen through a pipe the test can cut. It listens on a
// Unix socket of its own folder (host()) under the same port number as the
// server it forwards to, so pointing PGHOST (or a connection string's
// "Network Address") at host() sends a session through it.
//
// The cuts model a connection that breaks at a chosen moment:
//  - CutAfterServerBytes(n): once n more bytes have come from the server,
//    the session is cut: the client meets a broken connection part-way
//    through whatever it was reading;
//  - CutAfterClientSends(text): the first client message holding text goes
//    to the server whole and the session is cut at once, so its answer never
//    arrives (a COMMIT the server carries out while the client hears nothing);
//  - CutAtSendAfterCommit(n): the transaction's COMMIT goes through and is
//    answered; the n-th statement the client sends after it (1: the very
//    next one) never reaches the server, its session cut as it comes. The
//    driver's own release of a prepared statement and a session's end are
//    not counted.
// A cut fires once and applies to every session through the proxy.
class PgProxy
{
public:
    // Forwards to the server that libpq's defaults (PGHOST, PGPORT) reach
    // over a Unix socket.
    PgProxy();
    ~PgProxy();
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    bool IsValid() const { return listener_ >= 0; }
    QString host() const { return dir_.path(); }

    void CutAfterServerBytes(qint64 bytes);
    void CutAfterClientSends(const QByteArray& text);
    // The cut above at the transaction's own COMMIT, the statement sent
    // alone, never at a statement that merely mentions the word.
    void CutAfterCommit();
    void CutAtSendAfterCommit(int n);
    // Whether a cut has fired since it was armed.
    bool HasCut() const { return fired_.load(); }

private:
    struct Shared;
    void acceptLoop();

    QTemporaryDir dir_;
    QString upstream_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::shared_ptr<Shared> shared_;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// Points libpq's default host at a proxy for the scope's life, and drops the
// pooled sessions on the way in and out, so the program's next statement
// opens a session through the proxy (and afterwards straight to the server).
class PgHostScope
{
public:
    explicit PgHostScope(const QString& host);
    ~PgHostScope();
    PgHostScope(const PgHostScope&) = delete;
    PgHostScope& operator=(const PgHostScope&) = delete;

private:
    QByteArray previous_;
    bool hadPrevious_ = false;
};

} // namespace vqtest
