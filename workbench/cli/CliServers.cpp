#include "cli/CliServers.h"

#include "shell/StopAll.h"
#include "sockets/PayloadPool.h"

#include <QJsonObject>

namespace Larkspan::Cli {
namespace {

// Text mode shows the console only; packets are events of --json.
std::unique_ptr<TPacketEcho> PacketEvents(TRequestList& packets, TOutput& out)
{
    return out.Json() ? std::make_unique<TPacketEcho>(packets, out, TOutput::TReceived::Skip) : nullptr;
}

void ReportListening(TOutput& out, const QString& tool, quint16 port, bool ipv4, bool ipv6)
{
    const QString families = ipv4 && ipv6 ? QStringLiteral("IPv4 and IPv6") : ipv6 ? QStringLiteral("IPv6") : QStringLiteral("IPv4");
    QJsonObject fields{{QStringLiteral("port"), port}, {QStringLiteral("ipv4"), ipv4}, {QStringLiteral("ipv6"), ipv6}};
    if (!tool.isEmpty()) {
        fields.insert(QStringLiteral("tool"), tool);
    }
    out.Event(QStringLiteral("listening"), fields,
              (tool.isEmpty() ? QString() : tool + QStringLiteral(": "))
                  + QStringLiteral("Listening on port %1 (%2)").arg(port).arg(families));
}

// Both stages close the mapper: its reader ends with its connection.
template <class TMapper>
void RegisterMapperStops(TStopAll& stopAll, TMapper& mapper)
{
    stopAll.Register(TStopAll::TStage::StopReaders, [&mapper] { mapper.Stop(); });
    stopAll.Register(TStopAll::TStage::CloseClients, [&mapper] { mapper.Stop(); });
}

} // namespace

void TServerConsole::AddLog(const QString& text, TLogLevel level)
{
    if (level != TLogLevel::Info) {
        m_out.Error(m_tool.isEmpty() ? text : m_tool + QStringLiteral(": ") + text);
    }
}

TCliTcpServer::TCliTcpServer(TOutput& out, std::shared_ptr<TPayloadPool> pool, QString tool)
    : TServerConsole(out, std::move(tool))
    , m_packets(TRequestList::TRowKind::WithHost, std::move(pool))
    , m_echo(PacketEvents(m_packets, out))
    , m_server(*this, m_packets)
    , m_mapper(*this, m_server)
{
}

bool TCliTcpServer::Start()
{
    if (!m_server.SetActive(true)) {
        return false;
    }
    ReportListening(m_out, m_tool, m_server.ListeningPort(), true, m_server.ListensOnIPv6());
    return true;
}

bool TCliTcpServer::StartMapper(const QString& host, quint16 port)
{
    return m_mapper.SetEnabled(true, host, port);
}

void TCliTcpServer::RegisterStops(TStopAll& stopAll)
{
    RegisterMapperStops(stopAll, m_mapper);
    m_server.RegisterStops(stopAll);
}

void TCliTcpServer::Drain()
{
    if (m_echo) {
        m_echo->Drain();
    }
}

TCliUdpServer::TCliUdpServer(TOutput& out, std::shared_ptr<TPayloadPool> pool, QString tool)
    : TServerConsole(out, std::move(tool))
    , m_packets(TRequestList::TRowKind::WithHost, std::move(pool))
    , m_echo(PacketEvents(m_packets, out))
    , m_server(*this, m_packets)
    , m_mapper(*this, m_server)
{
}

bool TCliUdpServer::Start()
{
    if (!m_server.SetActive(true)) {
        return false;
    }
    ReportListening(m_out, m_tool, m_server.ListeningPort(), !m_server.IPv6(), m_server.IPv6());
    return true;
}

bool TCliUdpServer::StartMapper(const QString& host, quint16 port)
{
    return m_mapper.SetEnabled(true, host, port);
}

void TCliUdpServer::RegisterStops(TStopAll& stopAll)
{
    RegisterMapperStops(stopAll, m_mapper);
    m_server.RegisterStops(stopAll);
}

void TCliUdpServer::Drain()
{
    if (m_echo) {
        m_echo->Drain();
    }
}

} // namespace Larkspan::Cli
