#include "projects/ProjectKeys.h"

#include "projects/ProjectData.h"

namespace Larkspan {
namespace {

using TTextField = QString* (*)(TProjectData&);
using TIntegerField = int* (*)(TProjectData&);
using TFlagField = bool* (*)(TProjectData&);

constexpr int kPortMaximum = 65535;
constexpr int kTimeoutMaximum = 999999;

TProjectKey Text(const char* name, TTextField field, TKeyEncoding encoding = TKeyEncoding::Text)
{
    TProjectKey key;
    key.Name = QString::fromLatin1(name);
    key.Encoding = encoding;
    key.TextField = field;
    return key;
}

TProjectKey Editor(const char* name, TTextField field)
{
    return Text(name, field, TKeyEncoding::EditorText);
}

TProjectKey Scheme(const char* name, TTextField field)
{
    return Text(name, field, TKeyEncoding::Scheme);
}

TProjectKey Integer(const char* name, TIntegerField field, int minimum, int maximum,
                    std::optional<int> missing = std::nullopt)
{
    TProjectKey key;
    key.Name = QString::fromLatin1(name);
    key.Encoding = TKeyEncoding::Integer;
    key.IntegerField = field;
    key.Minimum = minimum;
    key.Maximum = maximum;
    key.MissingInteger = missing;
    return key;
}

// A choice list's index: 0 to count - 1.
TProjectKey Index(const char* name, TIntegerField field, int count, std::optional<int> missing = std::nullopt)
{
    TProjectKey key = Integer(name, field, 0, count - 1, missing);
    key.IsIndex = true;
    return key;
}

TProjectKey Flag(const char* name, TFlagField field, std::optional<bool> missing = std::nullopt)
{
    TProjectKey key;
    key.Name = QString::fromLatin1(name);
    key.Encoding = TKeyEncoding::Flag;
    key.FlagField = field;
    key.MissingFlag = missing;
    return key;
}

TProjectKey Special(const char* name, TKeyEncoding encoding)
{
    TProjectKey key;
    key.Name = QString::fromLatin1(name);
    key.Encoding = encoding;
    return key;
}

// The read actions a user can choose, and the IP versions.
constexpr int kActionCount = 6;
constexpr int kIpVersionCount = 2;

std::vector<TProjectKey> MakeKeys()
{
    using P = TProjectData;
    return {
        // HTTP protocol
        Text("Net URL", [](P& p) { return &p.Http.Url; }),
        Special("Net method", TKeyEncoding::Method),
        Flag("Net enable cookie", [](P& p) { return &p.Http.Settings.AllowCookies; }),
        Flag("Net handle redirect", [](P& p) { return &p.Http.Settings.HandleRedirects; }),
        Flag("Net enable compressor", [](P& p) { return &p.Http.Settings.EnableCompressor; }),
        Flag("Net enable default headers", [](P& p) { return &p.Http.Settings.AllowDefaultHeaders; }),
        Editor("Net headers", [](P& p) { return &p.Http.Headers; }),
        Editor("Net body", [](P& p) { return &p.Http.Body; }),
        Scheme("Net headers highlighter", [](P& p) { return &p.Http.HeaderScheme; }),
        Scheme("Net body highlighter", [](P& p) { return &p.Http.BodyScheme; }),
        Integer("Net read timeout", [](P& p) { return &p.Http.Settings.ReadTimeout; }, 0, kTimeoutMaximum),
        Integer("Net connect timeout", [](P& p) { return &p.Http.Settings.ConnectTimeout; }, 0, kTimeoutMaximum),
        Special("Templates", TKeyEncoding::Templates),
        // Web Sockets
        Text("Websock host", [](P& p) { return &p.WebSocket.Host; }),
        Integer("Websock port", [](P& p) { return &p.WebSocket.Port; }, 0, kPortMaximum),
        Flag("Websock notify disconnect", [](P& p) { return &p.WebSocket.NotifyPeer; }),
        Integer("Websock timeout", [](P& p) { return &p.WebSocket.ConnectTimeout; }, 0, kTimeoutMaximum),
        Integer("Websock write-timeout", [](P& p) { return &p.WebSocket.WriteTimeout; }, 0, kTimeoutMaximum),
        Editor("websock send-request", [](P& p) { return &p.WebSocket.Send.Text; }),
        Scheme("websock send-request highlighter", [](P& p) { return &p.WebSocket.Send.Scheme; }),
        // Port scanner
        Text("Portscan address", [](P& p) { return &p.Scanner.addresses; }),
        Text("Portscan ports", [](P& p) { return &p.Scanner.ports; }),
        Index("Portscan protocol", [](P& p) { return &p.Scanner.protocol; }, 3, 0),
        Integer("Portscan connection timeout", [](P& p) { return &p.Scanner.connectTimeout; }, 1, 1000000, 2000),
        Integer("Portscan recieve timeout", [](P& p) { return &p.Scanner.receiveTimeout; }, 1, 1000000, 3000),
        Integer("Portscan ping timeout", [](P& p) { return &p.Scanner.pingTimeout; }, 1, 1000000, 100),
        Integer("Portscan max threads", [](P& p) { return &p.Scanner.maxThreads; }, 1, 255, 8),
        Flag("Portscan GStack", [](P& p) { return &p.Scanner.reverseLookup; }, false),
        Flag("Portscan Ping", [](P& p) { return &p.Scanner.ping; }, true),
        Flag("Portscan Discovery", [](P& p) { return &p.Scanner.discovery; }, false),
        // TCP Server and its port mapper
        Integer("TCP port", [](P& p) { return &p.TcpServer.Port; }, 0, kPortMaximum),
        Integer("TCP max connection", [](P& p) { return &p.TcpServer.MaxConnections; }, 15, kPortMaximum),
        Integer("TCP listen queue", [](P& p) { return &p.TcpServer.ListenQueue; }, 15, kPortMaximum),
        Index("TCP default action", [](P& p) { return &p.TcpServer.DefaultAction; }, kActionCount),
        Integer("TCP timeout", [](P& p) { return &p.TcpServer.TerminateWaitTime; }, 15, kPortMaximum),
        Text("TCP map host", [](P& p) { return &p.TcpServer.MapperHost; }),
        Integer("TCP map port", [](P& p) { return &p.TcpServer.MapperPort; }, 0, kPortMaximum),
        Editor("TCP send-request", [](P& p) { return &p.TcpServer.Send.Text; }),
        Scheme("TCP send-request highlighter", [](P& p) { return &p.TcpServer.Send.Scheme; }),
        // UDP Server and its port mapper
        Integer("UDP port", [](P& p) { return &p.UdpServer.Port; }, 0, kPortMaximum),
        Integer("UDP buffer size", [](P& p) { return &p.UdpServer.BufferSize; }, 1, kPortMaximum),
        Index("UDP ip version", [](P& p) { return &p.UdpServer.IPVersion; }, kIpVersionCount),
        Flag("UDP broadcast", [](P& p) { return &p.UdpServer.Broadcast; }),
        Text("UDP map host", [](P& p) { return &p.UdpServer.MapperHost; }),
        Integer("UDP map port", [](P& p) { return &p.UdpServer.MapperPort; }, 0, kPortMaximum),
        Editor("UDP send-request", [](P& p) { return &p.UdpServer.Send.Text; }),
        Scheme("UDP send-request highlighter", [](P& p) { return &p.UdpServer.Send.Scheme; }),
        // TCP Client
        Text("TCP client host", [](P& p) { return &p.TcpClient.Host; }),
        Integer("TCP client port", [](P& p) { return &p.TcpClient.Port; }, 0, kPortMaximum),
        Flag("TCP client notify disconnect", [](P& p) { return &p.TcpClient.NotifyPeer; }),
        Integer("TCP client timeout", [](P& p) { return &p.TcpClient.ConnectTimeout; }, 0, kTimeoutMaximum),
        Integer("TCP client read-timeout", [](P& p) { return &p.TcpClient.ReadTimeout; }, -1, kTimeoutMaximum),
        Index("TCP client ip version", [](P& p) { return &p.TcpClient.IPVersion; }, kIpVersionCount),
        Editor("TCP client send-request", [](P& p) { return &p.TcpClient.Send.Text; }),
        Scheme("TCP client send-request highlighter", [](P& p) { return &p.TcpClient.Send.Scheme; }),
        // UDP Client; its "default action" is the UDP server's read action.
        Text("UDP client host", [](P& p) { return &p.UdpClient.Host; }),
        Integer("UDP client port", [](P& p) { return &p.UdpClient.Port; }, 0, kPortMaximum),
        Index("UDP client default action", [](P& p) { return &p.UdpServer.DefaultAction; }, kActionCount),
        Integer("UDP client buffer size", [](P& p) { return &p.UdpClient.BufferSize; }, 1, kPortMaximum),
        Index("UDP client ip version", [](P& p) { return &p.UdpClient.IPVersion; }, kIpVersionCount),
        Integer("UDP client recieve timeout", [](P& p) { return &p.UdpClient.ReceiveTimeout; }, -2, kTimeoutMaximum),
        Editor("UDP client send-request", [](P& p) { return &p.UdpClient.Send.Text; }),
        Scheme("UDP client send-request highlighter", [](P& p) { return &p.UdpClient.Send.Scheme; }),
        // UPnP
        Text("UPnP Ports", [](P& p) { return &p.Upnp.ports; }),
        Index("UPnP Protocols", [](P& p) { return &p.Upnp.protocol; }, 3),
        Text("UPnP Description", [](P& p) { return &p.Upnp.description; }),

        // Settings added since; a missing one keeps the new project's value.
        Flag("Net ignore certificate errors", [](P& p) { return &p.Http.Settings.IgnoreTlsErrors; }),
        Flag("Net run page scripts", [](P& p) { return &p.Http.Settings.RunPageScripts; }),
        Integer("Net max response size", [](P& p) { return &p.Http.Settings.MaxResponseMB; }, 1, 1024 * 1024),
        Text("Websock path", [](P& p) { return &p.WebSocket.Path; }),
        Flag("Websock send-request hex", [](P& p) { return &p.WebSocket.Send.Hex; }),
        Flag("Portscan show closed", [](P& p) { return &p.Scanner.showClosed; }),
        Flag("Portscan UDP requests", [](P& p) { return &p.Scanner.udpPayloads; }),
        Flag("Portscan CIDR", [](P& p) { return &p.Scanner.cidr; }),
        Integer("TCP idle timeout", [](P& p) { return &p.TcpServer.IdleTimeout; }, 0, kPortMaximum),
        Flag("TCP send-request hex", [](P& p) { return &p.TcpServer.Send.Hex; }),
        Flag("TCP default reply hex", [](P& p) { return &p.TcpServer.HexDefaultReply; }),
        Flag("UDP send-request hex", [](P& p) { return &p.UdpServer.Send.Hex; }),
        Flag("UDP default reply hex", [](P& p) { return &p.UdpServer.HexDefaultReply; }),
        Flag("TCP client send-request hex", [](P& p) { return &p.TcpClient.Send.Hex; }),
        Flag("UDP client send-request hex", [](P& p) { return &p.UdpClient.Send.Hex; }),
    };
}

} // namespace

namespace ProjectKeys {

QString Section()
{
    return QStringLiteral("Last session");
}

const std::vector<TProjectKey>& All()
{
    static const std::vector<TProjectKey> keys = MakeKeys();
    return keys;
}

QStringList Names()
{
    QStringList names;
    for (const TProjectKey& key : All()) {
        names.append(key.Name);
    }
    return names;
}

} // namespace ProjectKeys
} // namespace Larkspan
