#pragma once

#include "sockets/SocketClientView.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Larkspan {

class TRequestList;
class TStopAll;

// What the TCP and UDP clients share: connecting and disconnecting with their
// console lines and status texts, and a reader thread that blocks on the
// client's socket (never spins) and is woken by a disconnect or a stop.
class TSocketClient {
public:
    TSocketClient(ISocketClientView& view, TRequestList& packets);
    virtual ~TSocketClient();
    TSocketClient(const TSocketClient&) = delete;
    TSocketClient& operator=(const TSocketClient&) = delete;

    // "Connected" / "Disconnected": opens (through `runner`, which waits) or
    // closes with the console lines; the reader starts after a connect, even
    // a failed one, and stops at a disconnect. Returns whether it is open.
    bool SetConnected(bool connect, const TAttemptRunner& runner = {});
    virtual bool IsOpen() const = 0;

    // "Check for recieve data".
    bool CheckReceive() const { return m_checkReceive.load(std::memory_order_relaxed); }
    void SetCheckReceive(bool on);

    void StartReader();
    void StopReader();
    bool ReaderRunning() const { return m_reader.joinable(); }
    // Closes without the "Disconnecting" line and status texts (StopAll);
    // "DISCONNECTED" comes once for a connection that was open.
    void Close();
    // Stopping every tool at once stops the reader with the other readers,
    // then closes the connection with the other clients.
    void RegisterStops(TStopAll& stopAll);

    TRequestList& Packets() { return m_packets; }

protected:
    // Runs on the attempt's thread; false with `error`.
    virtual bool Open(QString& error) = 0;
    // Ends the connection or socket; any thread. Wakes the reader.
    virtual void CloseSocket() = 0;
    // One pass of the reader: blocks until something happened. False when
    // there is nothing to read from (the reader then sleeps until woken).
    virtual bool ReadOnce() = 0;

    // The "DISCONNECTED" line, once per connection.
    void ReportClosed();
    // Called once a connection is in place, so its close is reported.
    void ReportOpened();
    // Wakes a sleeping reader.
    void WakeReader();
    // Wakes a reader waiting on the socket, which then looks at its settings again.
    virtual void WakeSocket() {}
    bool ReaderStopping() const { return m_stopReader.load(std::memory_order_acquire); }

    ISocketClientView& m_view;
    TRequestList& m_packets;

private:
    void ReadLoop();

    std::atomic<bool> m_checkReceive{true};
    std::atomic<bool> m_closeReported{true};
    std::atomic<bool> m_stopReader{false};
    std::mutex m_sleepMutex;
    std::condition_variable m_sleep;
    std::uint64_t m_wakeups = 0;
    std::thread m_reader;
};

} // namespace Larkspan
