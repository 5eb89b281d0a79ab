#pragma once

#include "sockets/ServerRequest.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace Larkspan {

// Packets written out for other tools. CSV has a header line and one line per
// packet: time (local, ISO 8601 with milliseconds), direction, peer ("host:port",
// "[v6 host]:port", empty for client lists), size, payload as hex digits. The
// hex dump gives each packet a header line and rows of 16 bytes with offset,
// hex and printable characters. Both take the packets oldest first.
enum class TPacketExportFormat { Csv, HexDump };

// A ".csv" file gets CSV, anything else the hex dump.
TPacketExportFormat ExportFormatForPath(const QString& path);
QByteArray ExportPackets(const std::vector<TServerRequest>& packets, TPacketExportFormat format);
// The same, one packet at a time: the header, then each packet's text.
QByteArray ExportHeader(TPacketExportFormat format);
QByteArray ExportPacket(const TServerRequest& packet, TPacketExportFormat format);

// The bytes as two-digit hex pairs separated by spaces ("0a ff 41").
QString HexPairs(const QByteArray& data);

} // namespace Larkspan
