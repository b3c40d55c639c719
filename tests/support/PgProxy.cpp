/*
 * Relays PostgreSQL traffic between the program and a server on a local Unix socket, so a test can
 * cut a session at a chosen point. The constructor listens in a temporary folder under the
 * server's socket name and starts acceptLoop on a thread. PgHostScope points PGHOST at a folder
 * for a scope. The Cut methods arm a one-shot cut in Shared under its mutex. For each chunk, the
 * loop either passes it, passes it and then cuts, or cuts without passing it, and sets fired_
 * whenever it cuts. The destructor wakes the loop through a pipe and joins it.
 */
#include "support/PgProxy.h"

#include "platform/ado/Connection.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace vqtest {

namespace {

QString socketName()
{
    const QByteArray port = qgetenv("PGPORT");
    // Uses the server's naming scheme for socket files: PGPORT=5433 gives "/.s.PGSQL.5433", and an
    // unset port gives 5432.
    return QStringLiteral("/.s.PGSQL.") + (port.isEmpty() ? QStringLiteral("5432") : QString::fromLatin1(port));
}

bool fillAddress(sockaddr_un& address, const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // A path that fills all of sun_path is refused, so the memset keeps a terminating zero after
    // the copy.
    if (encoded.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

// Whether a send of the client carries a statement of the program: not the
// session's end, nor the driver's release of a statement it prepared, whose
// failure it ignores.
bool isStatement(QByteArrayView send)
{
    // In the PostgreSQL protocol, 'X' is Terminate, and a 'Q' simple query has its text after 5
    // bytes: the type byte and the 4-byte length.
    if (send.startsWith('X'))
        return false;
    return !(send.startsWith('Q') && send.size() > 5 && send.sliced(5).startsWith("DEALLOCATE"));
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE that would end
        // the test process.
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

struct PgProxy::Shared {
    std::mutex mutex;
    qint64 serverBytesLeft = -1; // -1: no cut armed
    QByteArray clientText;       // empty: no cut armed
    // With clientText: the text passes, and the session is cut at this
    // send of the client after it instead (0: at the text itself).
    int sendsAfterText = 0;
};

PgProxy::PgProxy()
    : shared_(std::make_shared<Shared>())
{
    const QByteArray host = qgetenv("PGHOST");
    // A PGHOST that is not a socket folder, or a failed temporary folder, leaves the proxy with no
    // listener and no thread.
    if (!dir_.isValid() || !host.startsWith('/'))
        return;
    upstream_ = QString::fromLocal8Bit(host) + socketName();
    sockaddr_un address{};
    if (!fillAddress(address, dir_.path() + socketName()))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0
        || ::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(fd);
        return;
    }
    listener_ = fd;
    // The thread uses this object's members, so the destructor joins it before anything is closed.
    thread_ = std::thread([this] { acceptLoop(); });
}

PgProxy::~PgProxy()
{
    if (thread_.joinable()) {
        const char stop = 'x';
        (void)::write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

void PgProxy::CutAfterServerBytes(qint64 bytes)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->serverBytesLeft = bytes;
    // Arming a new cut clears fired_, so HasCut reports only this one.
    fired_ = false;
}

void PgProxy::CutAfterClientSends(const QByteArray& text)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->clientText = text;
    shared_->sendsAfterText = 0;
    fired_ = false;
}

namespace {

// A simple query message: its type, its length (itself included), the text
// and its terminating zero.
QByteArray commitMessage()
{
    // The length 11 counts the 4 length bytes, the 6 letters of COMMIT and the terminating zero;
    // the type byte is not included.
    static const char message[] = {'Q', 0, 0, 0, 11, 'C', 'O', 'M', 'M', 'I', 'T', 0};
    return QByteArray(message, sizeof message);
}

} // namespace

void PgProxy::CutAfterCommit()
{
    CutAfterClientSends(commitMessage());
}

void PgProxy::CutAtSendAfterCommit(int n)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->clientText = commitMessage();
    // The COMMIT passes, and the n-th statement after it is withheld; DEALLOCATE and Terminate are
    // not counted.
    shared_->sendsAfterText = n;
    fired_ = false;
}

void PgProxy::acceptLoop()
{
    struct Session {
        int client;
        int server;
        QByteArray clientTail; // the end of the last chunk, for a text split across two
    };
    std::vector<Session> sessions;
    // -1 marks the session for removal at the end of the round; shutdown ends the client's
    // connection first.
    const auto cut = [](Session& s) {
        ::shutdown(s.client, SHUT_RDWR);
        ::close(s.client);
        ::close(s.server);
        s.client = s.server = -1;
    };
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        // The poll set is rebuilt each round in a fixed order, wake then listener, so session i is
        // at 2 + 2i (client) and 3 + 2i (server).
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Session& s : sessions) {
            fds.push_back({s.client, POLLIN, 0});
            fds.push_back({s.server, POLLIN, 0});
        }
        // A poll error such as an interrupted call just starts the round again.
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        // A session accepted below was not polled: it waits for the next round.
        const size_t polled = sessions.size();
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            sockaddr_un address{};
            const int server = client >= 0 ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
            if (server >= 0 && fillAddress(address, upstream_)
                && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                sessions.push_back({client, server, {}});
            } else {
                if (server >= 0)
                    ::close(server);
                if (client >= 0)
                    ::close(client);
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            Session& s = sessions[i];
            const short fromClient = fds[2 + 2 * i].revents;
            const short fromServer = fds[3 + 2 * i].revents;
            if (s.client >= 0 && fromClient) {
                const ssize_t n = ::recv(s.client, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    cut(s);
                    continue;
                }
                bool cutNow = false;
                bool withhold = false; // cut before the server sees the send
                {
                    const std::lock_guard lock(shared_->mutex);
                    // Empty text with a count left means the COMMIT was already seen; each
                    // statement counts down, and the one that reaches zero never reaches the
                    // server.
                    if (shared_->clientText.isEmpty() && shared_->sendsAfterText > 0) {
                        if (isStatement(QByteArrayView(buffer.data(), n)) && --shared_->sendsAfterText == 0)
                            cutNow = withhold = true;
                    } else if (!shared_->clientText.isEmpty()) {
                        // Joining the previous tail finds a text that was split across two recv
                        // calls.
                        const QByteArray seen = s.clientTail + QByteArray(buffer.data(), n);
                        if (seen.contains(shared_->clientText)) {
                            shared_->clientText.clear();
                            cutNow = shared_->sendsAfterText == 0;
                        }
                        // Keeps the last text-length + 16 bytes; after a match the text is empty,
                        // so only 16 are kept.
                        s.clientTail = seen.right(shared_->clientText.size() + 16);
                    }
                }
                if (withhold) {
                    fired_ = true;
                    cut(s);
                    continue;
                }
                const bool sent = writeAll(s.server, buffer.data(), n);
                if (cutNow) {
                    fired_ = true;
                    // The server reads what was sent before it meets the
                    // closed end; give it a moment to carry it out.
                    ::usleep(100 * 1000);
                }
                if (!sent || cutNow) {
                    cut(s);
                    continue;
                }
            }
            if (s.server >= 0 && fromServer) {
                ssize_t n = ::recv(s.server, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    cut(s);
                    continue;
                }
                bool cutNow = false;
                {
                    const std::lock_guard lock(shared_->mutex);
                    if (shared_->serverBytesLeft >= 0) {
                        // The client gets exactly the bytes that remain and then the cut: armed at
                        // 10 with a 25-byte chunk, only 10 bytes pass.
                        if (n >= shared_->serverBytesLeft) {
                            n = ssize_t(shared_->serverBytesLeft);
                            shared_->serverBytesLeft = -1;
                            cutNow = true;
                        } else {
                            shared_->serverBytesLeft -= n;
                        }
                    }
                }
                const bool sent = writeAll(s.client, buffer.data(), n);
                if (cutNow)
                    fired_ = true;
                if (!sent || cutNow)
                    cut(s);
            }
        }
        // Removal comes after the loop over sessions, so the indices into fds stay valid while it
        // runs.
        std::erase_if(sessions, [](const Session& s) { return s.client < 0; });
    }
    // On stop, the sessions still open are cut.
    for (Session& s : sessions)
        cut(s);
}

PgHostScope::PgHostScope(const QString& host)
    : previous_(qgetenv("PGHOST"))
    , hadPrevious_(qEnvironmentVariableIsSet("PGHOST"))
{
    // Closing the pooled connections makes the next connection use the new host rather than a
    // cached one; the destructor does the same before PGHOST is restored.
    ado::closeAllPooledConnections();
    qputenv("PGHOST", QFile::encodeName(host));
}

PgHostScope::~PgHostScope()
{
    ado::closeAllPooledConnections();
    // PGHOST is restored only if it was set before; otherwise it is removed, not left empty.
    if (hadPrevious_)
        qputenv("PGHOST", previous_);
    else
        qunsetenv("PGHOST");
}

} // namespace vqtest
