#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace Larkspan {

// Direction of a packet; the mapper modes are traffic to and from the port mapper.
enum class TRequestMode : std::uint8_t { Recieve = 0, Send = 1, MapperIn = 2, MapperOut = 3 };

// One packet of a socket tool, as it arrives and as a reader gets it back.
struct TServerRequest {
    QByteArray Data;
    TRequestMode Mode = TRequestMode::Recieve;
    QString Host;   // peer address for server lists; empty for client lists
    quint16 Port = 0; // peer port for server lists; 0 for client lists
    qint64 Time = 0;  // when it was recorded, milliseconds since the epoch (UTC)
};

// "RECIEVE", "SEND", "MAPPER IN", "MAPPER OUT".
QString RequestModeText(TRequestMode mode);

} // namespace Larkspan
