#pragma once

#include "cli/CliOutput.h"
#include "cli/PacketEcho.h"
#include "sockets/RequestList.h"
#include "sockets/TcpMapper.h"
#include "sockets/TcpServer.h"
#include "sockets/UdpMapper.h"
#include "sockets/UdpServer.h"

#include <QString>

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
class TServerConsole : public ITCPServerView, public IUDPServerView, public ITCPMapperView, public IUDPMapperView {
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

// A TCP server and its port mapper, run without a window; with --json every
// packet is an event too.
class TCliTcpServer final : public TServerConsole {
public:
    TCliTcpServer(TOutput& out, std::shared_ptr<TPayloadPool> pool, QString tool = {});
    TTCPServer& Server() { return m_server; }
    // Starts the server and says where it listens; false (said why) when it
    // could not.
    bool Start();
    // Connects the port mapper to `host`:`port`; false (said why) when it could not.
    bool StartMapper(const QString& host, quint16 port);
    // Stopping everything stops the server and the mapper as closing the window does.
    void RegisterStops(TStopAll& stopAll);
    // Writes the packets not written yet.
    void Drain();

private:
    TRequestList m_packets;
    std::unique_ptr<TPacketEcho> m_echo;
    TTCPServer m_server;
    TTCPMapper m_mapper;
};

class TCliUdpServer final : public TServerConsole {
public:
    TCliUdpServer(TOutput& out, std::shared_ptr<TPayloadPool> pool, QString tool = {});
    TUDPServer& Server() { return m_server; }
    bool Start();
    bool StartMapper(const QString& host, quint16 port);
    void RegisterStops(TStopAll& stopAll);
    void Drain();

private:
    TRequestList m_packets;
    std::unique_ptr<TPacketEcho> m_echo;
    TUDPServer m_server;
    TUDPMapper m_mapper;
};

} // namespace Larkspan::Cli
