#pragma once

#include "shell/LogData.h"
#include "sockets/DataAction.h"
#include "sockets/ReadAction.h"
#include "sockets/ServerView.h"
#include "sockets/TcpConnectionListModel.h"
#include "sockets/TcpConnections.h"
#include "sockets/TrafficTotals.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {
class TTcpListener;
}

namespace Larkspan {

class TRequestList;
class TStopAll;
class TTCPServerConnection;

// The TCP server's view adds the await dialog to the servers' own.
class ITCPServerView : public IServerView {
public:
    // Closes the await dialog and hands over `AwaitReplyData`.
    virtual QByteArray TakeAwaitReply() = 0;
};

// The TCP server: a listener thread on the IPv4 and one on the IPv6 wildcard
// address, and a worker thread per accepted connection that answers the
// connection's data by its read action.
//
// Settings are set on the user-interface thread, as are Start/Stop and the
// sends; listeners and workers read the settings they need when they use them.
class TTCPServer final : private IReadActionSources {
public:
    static constexpr quint32 ColourServer = 0xFFDAA520;
    static constexpr quint32 ColourRefused = 0xFF9370DB;
    static constexpr quint32 ColourIncoming = 0xFF00FF00;
    static constexpr quint32 ColourEstablished = 0xFF00BFFF;
    static constexpr quint32 ColourReading = 0xFFFF8C00;
    static constexpr quint32 ColourReply = 0xFF0000FF;
    static constexpr quint32 ColourDisconnected = 0xFFFF0000;

    // Create on the user-interface thread.
    TTCPServer(ITCPServerView& view, TRequestList& packets);
    ~TTCPServer() override;
    TTCPServer(const TTCPServer&) = delete;
    TTCPServer& operator=(const TTCPServer&) = delete;

    // `DefaultPort` (0: the system chooses), `MaxConnections`,
    // `TerminateWaitTime` (ms), `ListenQueue`.
    quint16 DefaultPort() const { return m_port; }
    void SetDefaultPort(quint16 port) { m_port = port; }
    void SetMaxConnections(int count) { m_maxConnections.store(count, std::memory_order_relaxed); }
    int MaxConnections() const { return m_maxConnections.load(std::memory_order_relaxed); }
    void SetTerminateWaitTime(int ms) { m_terminateWait.store(ms, std::memory_order_relaxed); }
    int TerminateWaitTime() const { return m_terminateWait.load(std::memory_order_relaxed); }
    void SetListenQueue(int backlog) { m_listenQueue = backlog; }
    int ListenQueue() const { return m_listenQueue; }
    // The action new connections start with.
    void SetDefaultAction(TDataAction action) { m_defaultAction.store(action, std::memory_order_relaxed); }
    TDataAction DefaultAction() const { return m_defaultAction.load(std::memory_order_relaxed); }
    void SetAcceptNewConnections(bool accept) { m_acceptNew.store(accept, std::memory_order_relaxed); }
    bool AcceptNewConnections() const { return m_acceptNew.load(std::memory_order_relaxed); }
    // `TCPDefaultReply`.
    void SetDefaultReply(const QByteArray& reply);
    QByteArray DefaultReply() override;
    // The port mapper packets are redirected to (null: offline).
    void SetMapper(IMapperLink* mapper);
    // Told on the user-interface thread whenever the server starts or stops.
    void SetRunningObserver(std::function<void(bool running)> observer) { m_runningObserver = std::move(observer); }
    // Seconds a connection may send nothing before it is closed (0: no limit).
    void SetIdleTimeout(int seconds) { m_idleTimeout.store(seconds, std::memory_order_relaxed); }
    int IdleTimeout() const { return m_idleTimeout.load(std::memory_order_relaxed); }
    // How worker threads are made (tests make it fail).
    using TThreadFactory = std::function<std::thread(std::function<void()>)>;
    void SetThreadFactory(TThreadFactory factory) { m_threadFactory = std::move(factory); }

    // Switches the server on or off with its console lines and status texts;
    // returns whether it runs afterwards. Stopping waits up to the terminate
    // wait time for the workers, running their hand-offs meanwhile.
    bool SetActive(bool active);
    bool Active() const { return m_running; }
    // Stops a running server without console lines or status texts (when
    // every tool is stopped at once). False, with `error`, when workers
    // outlived the terminate wait time.
    bool StopServer(QString& error);
    // Ends the listeners and every worker for good, quietly, before what the
    // workers use (a mapper, the window) goes. The destructor does it too.
    void ShutDown();
    // What stopping every tool at once does to this server: its live
    // connections are cut with the clients', then it stops (a failure goes
    // to the view's log).
    void RegisterStops(TStopAll& stopAll);
    // The port the server listens on (the one the system chose for port 0);
    // 0 while offline.
    quint16 ListeningPort() const { return m_listeningPort; }
    // Whether it also listens on IPv6.
    bool ListensOnIPv6() const { return m_listenerCount > 1; }

    TTCPConnections& Connections() { return m_connections; }
    TTCPConnectionListModel& ConnectionList() { return m_model; }
    TTrafficTotals& Totals() { return m_totals; }
    TRequestList& Packets() { return m_packets; }
    // Connections whose workers still run.
    int LiveConnections() const { return m_live.load(std::memory_order_acquire); }
    // Workers that did not end when the server stopped last.
    int LeftoverWorkers();

    // User-interface thread: "Send data..." to one connection, and "Send to
    // all" to every connected one (returns how many it was handed to). Both
    // return at once: each connection's worker writes, records and reports
    // what the system accepted. A peer that takes nothing for the terminate
    // wait time is disconnected.
    bool SendTo(TTCPServerConnection& record, const QByteArray& data);
    int SendToAll(const QByteArray& data);

    // Port 0 picks a port free on both families; this many picks at most.
    static constexpr int PortPicks = 32;

private:
    struct TWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    bool Start(QString& error);
    bool Stop(QString& error);
    void ListenLoop(Platform::TTcpListener* listener);
    void Accept(std::unique_ptr<Platform::TTcpConnection> connection);
    bool TakeSlot();
    void RunWorker(std::shared_ptr<TTCPServerConnection> record, std::shared_ptr<std::atomic<bool>> ended,
                   std::uint64_t session);
    // Reads what waits into `data` (the worker's own buffer) and acts on it;
    // false when the connection must end.
    bool ReadStep(TTCPServerConnection& record, std::uint64_t session, QByteArray& data);
    void WriteOutcome(const TReadResult& result, const QByteArray& data, qint64 sent);
    // Writes, then records the bytes the system accepted; false when not all went.
    bool SendReply(TTCPServerConnection& record, const QByteArray& reply);
    void SendQueued(const std::shared_ptr<TTCPServerConnection>& record);
    bool StartThread(std::function<void()> work, std::shared_ptr<std::atomic<bool>> ended);
    bool NoThreadsLeft() const { return m_live.load() == 0 && m_senders.load() == 0; }
    bool OpenListeners(QString& error);
    void ReportRefused(const QString& error);
    void ReapEndedWorkers();
    void JoinEndedWorkers(std::vector<TWorker>& workers);
    std::chrono::milliseconds WriteTimeout() const;

    // IReadActionSources, called from workers.
    TReplyAnswer AskReply(const QByteArray& data, const TPeer& peer) override;
    QByteArray TakeAwaitReply() override;
    IMapperLink* Mapper() override;

    ITCPServerView& m_view;
    TRequestList& m_packets;
    TTCPConnectionListModel m_model;
    TTCPConnections m_connections;
    TTrafficTotals m_totals;

    quint16 m_port = 0;
    std::atomic<int> m_maxConnections{25};
    std::atomic<int> m_terminateWait{5000};
    int m_listenQueue = 15;
    std::atomic<TDataAction> m_defaultAction{TDataAction::Ignore};
    std::atomic<bool> m_acceptNew{true};
    std::atomic<int> m_idleTimeout{0};
    // Cleared when the server goes; work posted to the window checks it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TThreadFactory m_threadFactory;
    std::mutex m_sharedMutex; // default reply and mapper
    QByteArray m_defaultReply;
    IMapperLink* m_mapper = nullptr;
    bool m_shutDown = false;

    bool m_running = false;
    std::function<void(bool)> m_runningObserver;
    quint16 m_listeningPort = 0;
    int m_listenerCount = 0;
    // Workers of an earlier run, or of a run being stopped, ask the user nothing.
    std::atomic<std::uint64_t> m_session{0};
    std::atomic<bool> m_stopping{false};
    std::vector<std::unique_ptr<Platform::TTcpListener>> m_listeners;
    std::vector<std::thread> m_listenerThreads;
    std::atomic<int> m_live{0};
    std::atomic<int> m_senders{0}; // threads writing the window's sends
    std::mutex m_workersMutex;
    std::vector<TWorker> m_workers;
};

} // namespace Larkspan
