#include "sockets/SocketClient.h"

#include "shell/StopAll.h"
#include "sockets/RequestList.h"

namespace Larkspan {

TSocketClient::TSocketClient(ISocketClientView& view, TRequestList& packets)
    : m_view(view)
    , m_packets(packets)
{
}

TSocketClient::~TSocketClient()
{
    // The derived client stops the reader before its socket goes.
}

void TSocketClient::SetCheckReceive(bool on)
{
    m_checkReceive.store(on, std::memory_order_relaxed);
    WakeReader();
    WakeSocket();
}

bool TSocketClient::SetConnected(bool connect, const TAttemptRunner& runner)
{
    if (connect == IsOpen()) {
        return IsOpen();
    }
    if (connect) {
        m_view.WriteLog({}, 0, QStringLiteral("Connecting to server..."));
        m_view.SetStatus(QStringLiteral("Connecting..."));
        bool opened = false;
        QString error;
        const auto attempt = [&] { opened = Open(error); };
        if (runner) {
            runner(attempt);
        } else {
            attempt();
        }
        if (opened) {
            ReportOpened();
        } else {
            m_view.WriteLog(QStringLiteral("ERROR"), ClientLines::ColourError, error);
            m_view.AddLog(QStringLiteral("Could not connect to server. Error: %1").arg(error), TLogLevel::Error);
        }
        m_view.SetStatus(QStringLiteral("Done!"));
        StartReader();
    } else {
        m_view.WriteLog({}, 0, QStringLiteral("Disconnecting from server..."));
        m_view.SetStatus(QStringLiteral("Ending connection..."));
        CloseSocket();
        ReportClosed();
        m_view.SetStatus(QStringLiteral("Done!"));
        StopReader();
    }
    return IsOpen();
}

void TSocketClient::RegisterStops(TStopAll& stopAll)
{
    using TStage = TStopAll::TStage;
    stopAll.Register(TStage::StopReaders, [this] { StopReader(); });
    // Stopping the reader already ended the socket; the close is told here.
    stopAll.Register(TStage::CloseClients, [this] { Close(); });
}

void TSocketClient::Close()
{
    CloseSocket();
    ReportClosed();
}

void TSocketClient::ReportOpened()
{
    m_closeReported.store(false, std::memory_order_release);
    m_view.WriteLog(QStringLiteral("CONNECTED"), ClientLines::ColourConnected, QStringLiteral("to server successfully."));
    WakeReader();
}

void TSocketClient::ReportClosed()
{
    if (!m_closeReported.exchange(true)) {
        m_view.WriteLog(QStringLiteral("DISCONNECTED"), ClientLines::ColourDisconnected, QStringLiteral("from server."));
    }
}

void TSocketClient::WakeReader()
{
    {
        std::lock_guard lock(m_sleepMutex);
        ++m_wakeups;
    }
    m_sleep.notify_all();
}

void TSocketClient::StartReader()
{
    if (m_reader.joinable()) {
        return;
    }
    m_stopReader.store(false, std::memory_order_release);
    m_reader = std::thread([this] { ReadLoop(); });
}

void TSocketClient::StopReader()
{
    if (!m_reader.joinable()) {
        return;
    }
    m_stopReader.store(true, std::memory_order_release);
    WakeReader();
    CloseSocket(); // a reader blocked on the socket returns now
    // The reader never waits for this thread.
    m_reader.join();
}

void TSocketClient::ReadLoop()
{
    while (!ReaderStopping()) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(m_sleepMutex);
            seen = m_wakeups;
        }
        if (ReadOnce()) {
            continue;
        }
        // Nothing to read from: sleep until the state changes.
        std::unique_lock lock(m_sleepMutex);
        m_sleep.wait(lock, [&] { return ReaderStopping() || m_wakeups != seen; });
    }
}

} // namespace Larkspan
