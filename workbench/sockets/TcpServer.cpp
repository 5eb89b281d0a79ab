#include "sockets/TcpServer.h"

#include "shell/StopAll.h"
#include "sockets/PayloadText.h"
#include "sockets/RequestList.h"
#include "sockets/TcpServerConnection.h"

#include "platform/TcpSockets.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cerrno>
#include <system_error>
#include <utility>

namespace Larkspan {
namespace {

std::uint32_t Count32(qsizetype size)
{
    return static_cast<std::uint32_t>(std::min<qsizetype>(size, std::numeric_limits<std::uint32_t>::max()));
}

qint64 ElapsedSince(qint64 steadyMs)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() - steadyMs;
}

} // namespace

TTCPServer::TTCPServer(ITCPServerView& view, TRequestList& packets)
    : m_view(view)
    , m_packets(packets)
    , m_connections(m_model)
{
}

TTCPServer::~TTCPServer()
{
    ShutDown();
}

void TTCPServer::ShutDown()
{
    if (std::exchange(m_shutDown, true)) {
        return;
    }
    // Quietly: the window that shows the lines is going away.
    *m_alive = false;
    m_stopping = true;
    ++m_session;
    for (const auto& listener : m_listeners) {
        listener->Close();
    }
    for (std::thread& thread : m_listenerThreads) {
        thread.join();
    }
    m_connections.TCPServerDisconnectConnections();
    std::vector<TWorker> workers;
    {
        std::lock_guard lock(m_workersMutex);
        workers.swap(m_workers);
    }
    // Every connection is shut down and the user is asked nothing any more,
    // so the workers end as soon as their hand-offs have run.
    Tamb::HandOff::WaitOnUiThread([this] { return NoThreadsLeft(); });
    for (TWorker& worker : workers) {
        worker.thread.join();
    }
}

void TTCPServer::SetDefaultReply(const QByteArray& reply)
{
    std::lock_guard lock(m_sharedMutex);
    m_defaultReply = reply;
}

QByteArray TTCPServer::DefaultReply()
{
    std::lock_guard lock(m_sharedMutex);
    return m_defaultReply;
}

void TTCPServer::SetMapper(IMapperLink* mapper)
{
    std::lock_guard lock(m_sharedMutex);
    m_mapper = mapper;
}

IMapperLink* TTCPServer::Mapper()
{
    std::lock_guard lock(m_sharedMutex);
    return m_mapper;
}

std::chrono::milliseconds TTCPServer::WriteTimeout() const
{
    return std::chrono::milliseconds(std::max(1, TerminateWaitTime()));
}

// ---------------------------------------------------------------------------
// Start and stop

bool TTCPServer::SetActive(bool active)
{
    if (active == m_running) {
        return m_running;
    }
    m_view.WriteLog({}, 0, active ? QStringLiteral("Starting server on port %1...").arg(m_port)
                                  : QStringLiteral("Stopping server..."));
    if (active) {
        m_connections.ClearTCPConnections();
        m_totals.Reset();
        m_model.Flush();
    } else {
        // From here on workers ask the user nothing: the pending work run
        // below would otherwise open reply dialogs for connections being closed.
        m_stopping = true;
        m_connections.TCPServerDisconnectConnections();
    }
    // Workers waiting for the user-interface thread can go on meanwhile.
    Tamb::HandOff::ProcessPending();
    m_view.SetStatus(QStringLiteral("Settings TCP server to ") + (active ? QStringLiteral("true") : QStringLiteral("false")));
    QString error;
    if (!(active ? Start(error) : Stop(error))) {
        m_view.WriteLog(QStringLiteral("SERVER"), ColourServer,
                        QStringLiteral("Could not start server\". E: \"%1\"").arg(error));
        m_view.AddLog(QStringLiteral("Could not start TCP server. Error: %1").arg(error), TLogLevel::Error);
    }
    m_view.SetStatus(QStringLiteral("Done!"));
    return m_running;
}

void TTCPServer::RegisterStops(TStopAll& stopAll)
{
    using TStage = TStopAll::TStage;
    stopAll.Register(TStage::DisconnectConnections, [this] { m_connections.TCPServerDisconnectConnections(); });
    stopAll.Register(TStage::StopServers, [this] {
        QString error;
        if (!StopServer(error)) {
            m_view.AddLog(QStringLiteral("Could not start TCP server. Error: %1").arg(error), TLogLevel::Error);
        }
    });
}

bool TTCPServer::StopServer(QString& error)
{
    if (!m_running) {
        return true;
    }
    m_stopping = true;
    return Stop(error);
}

bool TTCPServer::OpenListeners(QString& error)
{
    const auto backlog = m_listenQueue;
    // Picks whose IPv6 side was taken stay open until the end, so the system
    // does not offer the same port again.
    std::vector<std::unique_ptr<Platform::TTcpListener>> taken;
    const int picks = m_port == 0 ? PortPicks : 1;
    for (int pick = 0; pick < picks; ++pick) {
        QString error4;
        auto first = Platform::TTcpListener::Listen(Platform::TIpFamily::IPv4, m_port, backlog, error4);
        if (first == nullptr) {
            // Out of ports to pick after IPv6 refused them: that is the cause.
            if (taken.empty()) {
                error = QStringLiteral("IPv4: ") + error4;
            }
            return false;
        }
        // IPv6 on the same port, where the system has it.
        bool unsupported = false;
        QString error6;
        auto second =
            Platform::TTcpListener::Listen(Platform::TIpFamily::IPv6, first->Port(), backlog, error6, &unsupported);
        if (second == nullptr && !unsupported) {
            error = QStringLiteral("IPv6: ") + error6;
            taken.push_back(std::move(first));
            continue;
        }
        m_listeningPort = first->Port();
        m_listeners.push_back(std::move(first));
        if (second != nullptr) {
            m_listeners.push_back(std::move(second));
        }
        return true;
    }
    return false;
}

bool TTCPServer::Start(QString& error)
{
    ReapEndedWorkers();
    if (!OpenListeners(error)) {
        return false;
    }
    m_listenerCount = static_cast<int>(m_listeners.size());
    ++m_session;
    m_stopping = false;
    for (const auto& listener : m_listeners) {
        m_listenerThreads.emplace_back([this, raw = listener.get()] { ListenLoop(raw); });
    }
    m_running = true;
    if (m_runningObserver) {
        m_runningObserver(true);
    }
    return true;
}

bool TTCPServer::Stop(QString& error)
{
    m_stopping = true;
    for (const auto& listener : m_listeners) {
        listener->Close();
    }
    // Listeners never wait for this thread.
    for (std::thread& thread : m_listenerThreads) {
        thread.join();
    }
    m_listenerThreads.clear();
    m_listeners.clear();
    m_listenerCount = 0;
    m_listeningPort = 0;
    m_running = false;
    if (m_runningObserver) {
        m_runningObserver(false);
    }
    // Connections accepted while the first round was under way go too.
    m_connections.TCPServerDisconnectConnections();
    const int waitMs = TerminateWaitTime();
    const bool ended = Tamb::HandOff::WaitOnUiThread([this] { return NoThreadsLeft(); },
                                                     std::chrono::milliseconds(waitMs));
    ++m_session;
    ReapEndedWorkers();
    m_model.Flush();
    if (!ended) {
        error = QStringLiteral("%1 connection(s) did not end within the terminate wait time of %2 ms.")
                    .arg(m_live.load())
                    .arg(waitMs);
        return false;
    }
    return true;
}

int TTCPServer::LeftoverWorkers()
{
    std::lock_guard lock(m_workersMutex);
    return static_cast<int>(m_workers.size());
}

void TTCPServer::JoinEndedWorkers(std::vector<TWorker>& workers)
{
    const auto ended = std::partition(workers.begin(), workers.end(),
                                      [](const TWorker& worker) { return !worker.ended->load(); });
    for (auto it = ended; it != workers.end(); ++it) {
        it->thread.join(); // it has returned from its work; only the exit is left
    }
    workers.erase(ended, workers.end());
}

void TTCPServer::ReapEndedWorkers()
{
    std::lock_guard lock(m_workersMutex);
    JoinEndedWorkers(m_workers);
}

// ---------------------------------------------------------------------------
// Listener

void TTCPServer::ListenLoop(Platform::TTcpListener* listener)
{
    const auto refused = [this](const QString& error) { ReportRefused(error); };
    while (auto connection = listener->Accept(refused)) {
        if (m_stopping.load()) {
            break;
        }
        Accept(std::move(connection));
    }
}

void TTCPServer::ReportRefused(const QString& error)
{
    const QString text = QStringLiteral("Out of resources: refusing new connections until some close. E: %1").arg(error);
    m_view.WriteLog(QStringLiteral("REFUSED TO BIND CONNECTION"), ColourRefused, text);
    Tamb::HandOff::PostToUiThread([this, alive = m_alive, text] {
        if (*alive) {
            m_view.AddLog(QStringLiteral("TCP server: ") + text, TLogLevel::Error);
        }
    });
}

bool TTCPServer::TakeSlot()
{
    int live = m_live.load();
    do {
        if (live >= MaxConnections()) {
            return false;
        }
    } while (!m_live.compare_exchange_weak(live, live + 1));
    return true;
}

void TTCPServer::Accept(std::unique_ptr<Platform::TTcpConnection> connection)
{
    if (!TakeSlot()) {
        return; // closed at once, without a word
    }
    const Platform::TSocketPeer& socketPeer = connection->Peer();
    const TPeer peer{socketPeer.Host, socketPeer.Port, socketPeer.Family == Platform::TIpFamily::IPv6};
    if (!AcceptNewConnections()) {
        m_live.fetch_sub(1);
        m_view.WriteLog(QStringLiteral("REFUSED TO BIND CONNECTION"), ColourRefused,
                        QStringLiteral(" from \"%1\"(%2) on port %3. Reason: Disabled")
                            .arg(peer.Host, IpVersionText(peer.IPv6))
                            .arg(peer.Port));
        Tamb::HandOff::WakeUiThread();
        return;
    }
    m_view.WriteLog(QStringLiteral("INCOMING CONNECTION"), ColourIncoming, PeerText(peer));
    auto record = std::make_shared<TTCPServerConnection>(std::shared_ptr<Platform::TTcpConnection>(std::move(connection)),
                                                         DefaultAction(), m_totals);
    m_connections.AddConnection(record);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    const bool started = StartThread(
        [this, record, ended, session = m_session.load()] { RunWorker(record, ended, session); }, ended);
    if (!started) {
        // No thread for it: the connection cannot be served, and its
        // descriptor goes back at once.
        record->Context()->Release();
        record->SetStatus(TConnectionStatus::Disconnected);
        m_connections.UpdateTCPConnectionData(0);
        m_view.WriteLog(QStringLiteral("DISCONNECTED"), ColourDisconnected,
                        PeerText(peer) + QStringLiteral(" (%1)").arg(qt_error_string(EAGAIN)));
        m_live.fetch_sub(1);
        Tamb::HandOff::WakeUiThread();
    }
}

// ---------------------------------------------------------------------------
// Connection worker

void TTCPServer::RunWorker(std::shared_ptr<TTCPServerConnection> record, std::shared_ptr<std::atomic<bool>> ended,
                           std::uint64_t session)
{
    Platform::TTcpConnection* connection = record->Context();
    const QString peer = PeerText(record->Peer());
    m_view.WriteLog(QStringLiteral("CONNECTION ESTABLISHED"), ColourEstablished, peer);
    record->SetStatus(TConnectionStatus::Connected);
    m_connections.UpdateTCPConnectionData(0);
    // One buffer for every read: the packet list copies what it keeps, and
    // whoever else holds on to the bytes makes the next read take new memory.
    QByteArray buffer;
    try {
        for (bool running = true; running;) {
            const int idle = IdleTimeout();
            switch (connection->Wait(idle > 0 ? 1000 : -1)) {
            case Platform::TTcpConnection::TWait::Readable:
                record->Touch();
                running = ReadStep(*record, session, buffer);
                break;
            case Platform::TTcpConnection::TWait::TimedOut:
                if (idle > 0 && ElapsedSince(record->LastActivity()) >= idle * 1000LL) {
                    m_view.WriteLog(QStringLiteral("IDLE"), ColourDisconnected,
                                    peer + QStringLiteral(" sent nothing for %1 s; closing.").arg(idle));
                    running = false;
                }
                break;
            case Platform::TTcpConnection::TWait::Ended:
                running = false;
                break;
            }
        }
    } catch (const Tamb::EHandOffClosed&) {
        // The program is closing; nobody is left to answer.
    }
    connection->Release();
    if (record->Listed()) {
        m_view.WriteLog(QStringLiteral("DISCONNECTED"), ColourDisconnected, peer);
        record->SetStatus(TConnectionStatus::Disconnected);
        m_connections.UpdateTCPConnectionData(0);
    }
    m_live.fetch_sub(1);
    ended->store(true);
    Tamb::HandOff::WakeUiThread();
}

bool TTCPServer::ReadStep(TTCPServerConnection& record, std::uint64_t session, QByteArray& data)
{
    if (!record.Listed()) {
        return false; // the list was emptied under it: nobody shows this connection
    }
    Platform::TTcpConnection* connection = record.Context();
    const qint64 waiting = connection->BytesWaiting();
    if (waiting <= 0) {
        return true;
    }
    const TPeer& peer = record.Peer();
    m_view.WriteLog(QStringLiteral("[ <- ] READING"), ColourReading, PeerText(peer));
    record.ReadData(Count32(waiting));
    if (!connection->ReadWaiting(waiting, data)) {
        return false;
    }
    const TDataAction action = record.Action();
    if (action != TDataAction::Ignore) {
        m_packets.Recieve(data, peer.Host, peer.Port);
    }
    TReadResult result;
    if (action == TDataAction::Reply && session != m_session.load()) {
        result.Outcome = TReadOutcome::NotReplied; // a stopped server asks nothing
    } else {
        result = RunReadAction(action, data, peer, *this);
    }
    if (result.Outcome == TReadOutcome::Redirected) {
        record.SendData(Count32(data.size()));
        m_packets.MapperSent(data, result.MapperHost, result.MapperPort);
    }
    // The reply goes first, so its line says what happened to it.
    bool replied = true;
    if (!result.Reply.isEmpty()) {
        replied = SendReply(record, result.Reply);
    }
    if (replied) {
        WriteOutcome(result, data, result.Reply.size());
    }
    m_connections.UpdateTCPConnectionData(0);
    return true;
}

void TTCPServer::WriteOutcome(const TReadResult& result, const QByteArray& data, qint64)
{
    const QString reply = QStringLiteral("REPLY");
    switch (result.Outcome) {
    case TReadOutcome::Logged:
        m_view.WriteRaw(QStringLiteral(">> BUFFER:\r") + BytesAsText(data));
        break;
    case TReadOutcome::Replied:
        m_view.WriteLog(reply, ColourReply, QStringLiteral("Replied to request in %1.").arg(result.Elapsed));
        break;
    case TReadOutcome::Mirrored:
        m_view.WriteLog(reply, ColourReply, QStringLiteral("Replied with mirror of %1B.").arg(data.size()));
        break;
    case TReadOutcome::DefaultReplied:
        m_view.WriteLog(reply, ColourReply, QStringLiteral("Used default reply."));
        break;
    case TReadOutcome::Redirected:
        m_view.WriteLog(QStringLiteral("REDIRECT"), ColourReply, QStringLiteral("Redirected packet to mapper."));
        break;
    case TReadOutcome::MapperOffline:
    case TReadOutcome::MapperFailed: // the connection to the client stays
        m_view.WriteLog(QStringLiteral("REDIRECT"), ColourReply,
                        QStringLiteral("Could not redirect to mapper. Mapper is offline."));
        break;
    case TReadOutcome::Ignored:
    case TReadOutcome::NotReplied:
    case TReadOutcome::Awaited:
        break;
    }
}

bool TTCPServer::SendReply(TTCPServerConnection& record, const QByteArray& reply)
{
    QString error;
    const qint64 sent = record.Context()->Write(reply, WriteTimeout(), error);
    if (sent > 0) {
        const QByteArray went = sent == reply.size() ? reply : reply.left(sent);
        record.SendData(Count32(sent));
        m_packets.Sent(went, record.Peer().Host, record.Peer().Port);
    }
    if (sent < reply.size()) {
        m_view.WriteLog(QStringLiteral("ERROR"), ColourDisconnected,
                        QStringLiteral("Could not send to %1: %2. %3 of %4 bytes sent.")
                            .arg(PeerText(record.Peer()), error)
                            .arg(sent)
                            .arg(reply.size()));
        return false;
    }
    return true;
}

void TTCPServer::SendQueued(const std::shared_ptr<TTCPServerConnection>& record)
{
    QByteArray data;
    bool up = true;
    while (record->TakeQueuedSend(data)) {
        // Once the connection is down, the rest cannot go either.
        up = up && SendReply(*record, data);
    }
    m_connections.UpdateTCPConnectionData(0);
}

TReplyAnswer TTCPServer::AskReply(const QByteArray& data, const TPeer& peer)
{
    TReplyAnswer answer;
    const std::uint64_t session = m_session.load();
    Tamb::HandOff::RunOnUiThread([&] {
        // Checked on the user-interface thread, where stopping happens: a
        // server being stopped runs pending hand-offs and must not open
        // dialogs from them.
        if (!m_stopping.load() && session == m_session.load()) {
            answer = m_view.AskReply(data, peer);
        }
    });
    return answer;
}

QByteArray TTCPServer::TakeAwaitReply()
{
    QByteArray reply;
    Tamb::HandOff::RunOnUiThread([&] { reply = m_view.TakeAwaitReply(); });
    return reply;
}

// ---------------------------------------------------------------------------
// Sending from the user-interface thread

bool TTCPServer::SendTo(TTCPServerConnection& record, const QByteArray& data)
{
    if (!record.Active()) {
        return false;
    }
    if (!record.QueueSend(data)) {
        return true; // the sender already at work takes it in turn
    }
    const std::shared_ptr<TTCPServerConnection> shared = m_connections.Find(&record);
    if (shared == nullptr) {
        record.DropQueuedSends();
        return false;
    }
    m_senders.fetch_add(1);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    const bool started = StartThread(
        [this, shared, ended] {
            SendQueued(shared);
            m_senders.fetch_sub(1);
            ended->store(true);
            Tamb::HandOff::WakeUiThread();
        },
        ended);
    if (!started) {
        m_senders.fetch_sub(1);
        record.DropQueuedSends();
        m_view.WriteLog(QStringLiteral("ERROR"), ColourDisconnected,
                        QStringLiteral("Could not send to %1: no thread could be started for it. 0 of %2 bytes sent.")
                            .arg(PeerText(record.Peer()))
                            .arg(data.size()));
        return false;
    }
    return true;
}

int TTCPServer::SendToAll(const QByteArray& data)
{
    int sent = 0;
    for (const auto& record : m_connections.Snapshot()) {
        if (SendTo(*record, data)) {
            ++sent;
        }
    }
    return sent;
}

bool TTCPServer::StartThread(std::function<void()> work, std::shared_ptr<std::atomic<bool>> ended)
{
    std::lock_guard lock(m_workersMutex);
    JoinEndedWorkers(m_workers);
    try {
        m_workers.push_back({m_threadFactory ? m_threadFactory(std::move(work)) : std::thread(std::move(work)),
                             std::move(ended)});
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

} // namespace Larkspan
