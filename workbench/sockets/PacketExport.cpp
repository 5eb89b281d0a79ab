#include "sockets/PacketExport.h"

#include <QDateTime>

namespace Larkspan {
namespace {

constexpr int DumpRowBytes = 16;

QByteArray TimeField(qint64 time)
{
    return QDateTime::fromMSecsSinceEpoch(time).toString(Qt::ISODateWithMs).toUtf8();
}

QByteArray PeerField(const TServerRequest& packet)
{
    if (packet.Host.isEmpty()) {
        return {};
    }
    const QByteArray host = packet.Host.toUtf8();
    const QByteArray port = QByteArray::number(packet.Port);
    return host.contains(':') ? "[" + host + "]:" + port : host + ":" + port;
}

// Quotes a field that would otherwise break the line apart.
QByteArray CsvField(const QByteArray& field)
{
    if (!field.contains(',') && !field.contains('"') && !field.contains('\n') && !field.contains('\r')) {
        return field;
    }
    QByteArray quoted = field;
    quoted.replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

void AppendCsv(QByteArray& out, const TServerRequest& packet)
{
    out += TimeField(packet.Time) + ',' + CsvField(RequestModeText(packet.Mode).toUtf8()) + ','
           + CsvField(PeerField(packet)) + ',' + QByteArray::number(packet.Data.size()) + ','
           + packet.Data.toHex() + "\r\n";
}

void AppendDump(QByteArray& out, const TServerRequest& packet)
{
    QByteArray header = "# " + TimeField(packet.Time) + ' ' + RequestModeText(packet.Mode).toUtf8();
    const QByteArray peer = PeerField(packet);
    if (!peer.isEmpty()) {
        header += ' ' + peer;
    }
    out += header + ' ' + QByteArray::number(packet.Data.size()) + " B\r\n";
    const QByteArray& data = packet.Data;
    for (qsizetype row = 0; row < data.size(); row += DumpRowBytes) {
        out += QByteArray::number(row, 16).rightJustified(8, '0') + "  ";
        QByteArray text;
        for (qsizetype i = row; i < row + DumpRowBytes; ++i) {
            if (i < data.size()) {
                const auto byte = static_cast<unsigned char>(data[i]);
                out += QByteArray::number(byte, 16).rightJustified(2, '0') + ' ';
                text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
            } else {
                out += "   ";
            }
        }
        out += " |" + text + "|\r\n";
    }
    out += "\r\n";
}

} // namespace

TPacketExportFormat ExportFormatForPath(const QString& path)
{
    return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? TPacketExportFormat::Csv
                                                                       : TPacketExportFormat::HexDump;
}

QByteArray ExportHeader(TPacketExportFormat format)
{
    return format == TPacketExportFormat::Csv ? QByteArray("Time,Direction,Peer,Size,Payload\r\n") : QByteArray();
}

QByteArray ExportPacket(const TServerRequest& packet, TPacketExportFormat format)
{
    QByteArray out;
    if (format == TPacketExportFormat::Csv) {
        AppendCsv(out, packet);
    } else {
        AppendDump(out, packet);
    }
    return out;
}

QByteArray ExportPackets(const std::vector<TServerRequest>& packets, TPacketExportFormat format)
{
    QByteArray out = ExportHeader(format);
    for (const TServerRequest& packet : packets) {
        out += ExportPacket(packet, format);
    }
    return out;
}

QString HexPairs(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex(' '));
}

} // namespace Larkspan
