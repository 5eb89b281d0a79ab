#pragma once

#include "cli/CliOutput.h"
#include "cli/PacketEcho.h"
#include "sockets/RequestList.h"
#include "sockets/TcpMapper.h"
#include "sockets/TcpServer.h"
#include "sockets/UdpMapper.h"
#include "sockets/UdpServer.h"

#include <QString>

#include <functional>
#include <memory>

namespace Larkspan {
class TPayloadPool;
class TStopAll;
}

namespace Larkspan::Cli {

// The console, activity log and questions of a server and its port mapper
// without a window: lines are written out, failures go to standard error,
// nothing is asked (the read actions offered here ask nobody) and a connect
// attempt simply runs.
class TServerConsole : public ITCPServerView, public ITCPMapperView, public IUDPMapperView {
public:
    TServerConsole(TOutput& out, QString tool)
        : m_out(out)
        , m_tool(std::move(tool))
    {
    }
    void WriteLog(const QString& title, quint32, const QString& text) override { m_out.Console(title, text, m_tool); }
    void WriteRaw(const QString& text) override { m_out.Raw(text, m_tool); }
    void SetStatus(const QString&) override {}
    void AddLog(const QString& text, TLogLevel level) override;
    TReplyAnswer AskReply(const QByteArray&, const TPeer&) override { return {}; }
    QByteArray TakeAwaitReply() override { return {}; }
    void ShowWarning(const QString& text) override { m_out.Warning(text); }
    void ShowError(const QString& text) override { m_out.Error(text); }
    void RunConnecting(const std::function<void()>& attempt) override { attempt(); }
    void MapperTurnedOff() override {}

protected:
    TOutput& m_out;
    const QString m_tool;
};

// What the server pieces below share (CliServers.cpp).
std::unique_ptr<TPacketEcho> PacketEvents(TRequestList& packets, TOutput& out);
// Packets nobody writes out are let go as they come, so a server running for
// days keeps no bytes in memory or in the scratch file.
void ForgetPackets(TRequestList& packets);
void ReportListening(TOutput& out, const QString& tool, quint16 port, bool ipv4, bool ipv6);
void RegisterMapperStops(TStopAll& stopAll, const std::function<void()>& stop);
inline bool ListensOnIPv4(const TTCPServer&) { return true; }
inline bool ListensOnIPv6(const TTCPServer& server) { return server.ListensOnIPv6(); }
inline bool ListensOnIPv4(const TUDPServer& server) { return !server.IPv6(); }
inline bool ListensOnIPv6(const TUDPServer& server) { return server.IPv6(); }

// A server and its port mapper, run without a window; with --json every
// packet is an event too.
template <class TServer, class TMapper>
class TCliServer final : public TServerConsole {
public:
    TCliServer(TOutput& out, std::shared_ptr<TPayloadPool> pool, QString tool = {})
        : TServerConsole(out, std::move(tool))
        , m_packets(TRequestList::TRowKind::WithHost, std::move(pool))
        , m_echo(PacketEvents(m_packets, out))
        , m_server(*this, m_packets)
        , m_mapper(*this, m_server)
    {
        if (!m_echo) {
            ForgetPackets(m_packets);
        }
    }

    ~TCliServer()
    {
        // No worker may be inside the mapper when it goes.
        if constexpr (requires(TServer& server) { server.ShutDown(); }) {
            m_server.ShutDown();
        }
    }
    TCliServer(const TCliServer&) = delete;
    TCliServer& operator=(const TCliServer&) = delete;

    TServer& Server() { return m_server; }

    // Starts the server and says where it listens; false (said why) when it
    // could not.
    bool Start()
    {
        if (!m_server.SetActive(true)) {
            return false;
        }
        ReportListening(m_out, m_tool, m_server.ListeningPort(), ListensOnIPv4(m_server), ListensOnIPv6(m_server));
        return true;
    }

    // Connects the port mapper to `host`:`port`; false (said why) when it could not.
    bool StartMapper(const QString& host, quint16 port) { return m_mapper.SetEnabled(true, host, port); }

    // Stopping everything stops the mapper and the server as closing the window does.
    void RegisterStops(TStopAll& stopAll)
    {
        RegisterMapperStops(stopAll, [this] { m_mapper.Stop(); });
        m_server.RegisterStops(stopAll);
    }

    // Writes the packets not written yet.
    void Drain()
    {
        if (m_echo) {
            m_echo->Drain();
        }
    }

private:
    TRequestList m_packets;
    std::unique_ptr<TPacketEcho> m_echo;
    TServer m_server;
    TMapper m_mapper;
};

using TCliTcpServer = TCliServer<TTCPServer, TTCPMapper>;
using TCliUdpServer = TCliServer<TUDPServer, TUDPMapper>;

} // namespace Larkspan::Cli
