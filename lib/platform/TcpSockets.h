#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace Platform {

enum class TIpFamily { IPv4, IPv6 };

struct TSocketPeer {
    QString Host; // numeric address text ("127.0.0.1", "::1")
    quint16 Port = 0;
    TIpFamily Family = TIpFamily::IPv4;
};

// One accepted TCP connection, used by a worker thread that reads it while
// other threads may write to it or end it.
//
// Reading belongs to one thread. Writing may come from any thread; writes are
// serialised, so the bytes of one write never mix with another's. Shutdown()
// may come from any thread and wakes the reader, which then sees the end.
class TTcpConnection final {
public:
    enum class TWait { Readable, TimedOut, Ended };

    explicit TTcpConnection(int descriptor, TSocketPeer peer);
    ~TTcpConnection();
    TTcpConnection(const TTcpConnection&) = delete;
    TTcpConnection& operator=(const TTcpConnection&) = delete;

    const TSocketPeer& Peer() const { return m_peer; }

    // Blocks until bytes wait to be read (true) or the connection has ended
    // (false: the peer closed it, it failed, or Shutdown() was called).
    bool WaitReadable();
    // The same, also returning when `timeoutMs` passed (-1: no limit).
    TWait Wait(int timeoutMs = -1);
    // Bytes received and not yet read.
    qint64 BytesWaiting() const;
    // Reads exactly `count` bytes that are already waiting. False when the
    // connection failed meanwhile.
    bool ReadWaiting(qint64 count, QByteArray& into);

    // Writes every byte, waiting while the peer's window is full, but no
    // longer than `timeout` without progress. False (and the connection ended)
    // when the write failed or stalled that long.
    bool WriteAll(const QByteArray& data, std::chrono::milliseconds timeout);
    // The same, telling how many bytes the system accepted and, when not all,
    // why.
    qint64 Write(const QByteArray& data, std::chrono::milliseconds timeout, QString& error);

    // Ends the connection in both directions. Any thread, any number of times.
    void Shutdown();
    // Gives the descriptor back to the system once the reader is done with
    // it; later writes fail. The reader's thread.
    void Release();
    // Not ended by either side as far as this end knows.
    bool Connected() const { return m_open.load(std::memory_order_acquire); }

private:
    int m_descriptor;
    TSocketPeer m_peer;
    std::atomic<bool> m_open{true};
    // Held by a write from start to end, so writes never interleave and the
    // descriptor is not released under one.
    std::mutex m_writeMutex;
    // Held briefly while the descriptor is shut down or released.
    std::mutex m_descriptorMutex;
};

// A listening TCP socket on the wildcard address of one family. Accept()
// blocks in one thread; Close() from any other thread wakes it.
class TTcpListener final {
public:
    ~TTcpListener();
    TTcpListener(const TTcpListener&) = delete;
    TTcpListener& operator=(const TTcpListener&) = delete;

    // Binds 0.0.0.0 or [::] (IPv6 only, so both families can share a port).
    // Port 0 lets the system choose. Null, with `error` set, on failure;
    // `unsupported` tells that the family does not exist on this system.
    static std::unique_ptr<TTcpListener> Listen(TIpFamily family, quint16 port, int backlog, QString& error,
                                                bool* unsupported = nullptr);

    TIpFamily Family() const { return m_family; }
    quint16 Port() const { return m_port; }

    // The next connection, or null once Close() was called. When the process
    // is out of descriptors, a newcomer is accepted and closed at once on a
    // descriptor kept in reserve for that (so it is not left hanging in the
    // queue), and `refused` is told, once for each run of refusals.
    std::unique_ptr<TTcpConnection> Accept(const std::function<void(const QString& error)>& refused = {});
    void Close();

private:
    TTcpListener(int descriptor, int wake, TIpFamily family, quint16 port);
    // Refuses one newcomer using the reserve descriptor; false when even
    // that is not possible.
    bool RefuseOne();

    int m_descriptor;
    int m_spare; // a descriptor held in reserve for refusing at the limit
    bool m_refusing = false;
    int m_wake; // readable once Close() was called
    TIpFamily m_family;
    quint16 m_port;
    std::atomic<bool> m_closed{false};
};

} // namespace Platform
