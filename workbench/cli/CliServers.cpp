#include "cli/CliServers.h"

#include "shell/StopAll.h"
#include "sockets/PayloadPool.h"

#include <QJsonObject>

namespace Larkspan::Cli {

// Text mode shows the console only; packets are events of --json.
std::unique_ptr<TPacketEcho> PacketEvents(TRequestList& packets, TOutput& out)
{
    return out.Json() ? std::make_unique<TPacketEcho>(packets, out, TOutput::TReceived::Skip) : nullptr;
}

void ForgetPackets(TRequestList& packets)
{
    // Queued: the list is not cleared from inside its own insertion.
    QObject::connect(
        &packets, &TRequestList::rowsInserted, &packets,
        [&packets] {
            if (packets.Count() > 0) {
                packets.Clear();
            }
        },
        Qt::QueuedConnection);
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
void RegisterMapperStops(TStopAll& stopAll, const std::function<void()>& stop)
{
    stopAll.Register(TStopAll::TStage::StopReaders, stop);
    stopAll.Register(TStopAll::TStage::CloseClients, stop);
}

void TServerConsole::AddLog(const QString& text, TLogLevel level)
{
    if (level != TLogLevel::Info) {
        m_out.Error(m_tool.isEmpty() ? text : m_tool + QStringLiteral(": ") + text);
    }
}

} // namespace Larkspan::Cli
