/*
 * Builds one project value whose texts and numbers are hard to store and read back: quotes,
 * backslashes, outer spaces, line breaks, characters beyond Latin-1, port limits and negative
 * timeouts. The file tests save it and compare bytes, and the window tests send it through the
 * real tabs. Each call returns a fresh value, so a test may change its copy freely.
 */
#pragma once

#include "projects/ProjectData.h"

namespace LarkspanTest {

using Larkspan::TProjectData;
using Larkspan::TRequestTemplate;
using Larkspan::TWorkType;

// A project with an odd value in every field.
inline TProjectData OddProject()
{
    TProjectData p;
    // The outer spaces would vanish in a reader that trims, and the equals sign and semicolon have
    // a meaning of their own in INI text.
    const QString odd = QStringLiteral("  a=b;c \"q\" \\back\\ \u20AC\u4E2D  ");
    // Every break here is already CR LF. Editor texts have their breaks turned into CR LF when
    // encoded, so a lone CR or LF would come back changed.
    const QString multi = QStringLiteral("\r\nfirst line\r\n  \u00E9\u00E8 \u20AC\r\n\r\n");
    p.Http.Url = QStringLiteral(" http://example.test/a?b=c;d ");
    // Written to the file as the number 8, which the independent reader test expects under "Net
    // method".
    p.Http.Method = TWorkType::Patch;
    p.Http.Headers = multi;
    p.Http.Body = QStringLiteral("{\"a\":1}");
    p.Http.HeaderScheme = QStringLiteral("SynJSONSyn1");
    p.Http.BodyScheme = QStringLiteral("SynCssSyn1");
    p.Http.Settings.AllowCookies = false;
    p.Http.Settings.EnableCompressor = false;
    p.Http.Settings.ReadTimeout = 1234;
    p.Http.Settings.ConnectTimeout = 999999;
    p.Http.Settings.IgnoreTlsErrors = true;
    p.Http.Settings.MaxResponseMB = 7;
    // The name needs escaping in JSON. Its six texts stand beside a second template of two, so a
    // reader that pads or cuts the lists shows up.
    p.Http.Templates.insert(QStringLiteral("na\"me\\ /\u20AC"),
                            TRequestTemplate{{odd, "post", multi, "body", "SynXMLSyn1", "SynGeneralSyn1"}});
    p.Http.Templates.insert(QStringLiteral("short"), TRequestTemplate{{"u", "get"}});
    p.WebSocket.Host = odd;
    p.WebSocket.Port = 65535;
    p.WebSocket.NotifyPeer = false;
    p.WebSocket.Send = {multi, QStringLiteral("SynPHPSyn1"), true};
    p.WebSocket.Path = QStringLiteral("/chat path");
    p.Scanner.addresses = QStringLiteral("10.0.0.1-5, 127.0.0.1");
    p.Scanner.ports = QStringLiteral("80-90, 443");
    p.Scanner.protocol = 2;
    p.Scanner.connectTimeout = 5;
    p.Scanner.receiveTimeout = 6;
    p.Scanner.pingTimeout = 7;
    p.Scanner.maxThreads = 200;
    p.Scanner.reverseLookup = true;
    p.Scanner.ping = false;
    p.Scanner.discovery = true;
    p.Scanner.cidr = true;
    p.TcpServer.Port = 8080;
    p.TcpServer.MaxConnections = 100;
    p.TcpServer.ListenQueue = 30;
    p.TcpServer.DefaultAction = 5;
    p.TcpServer.TerminateWaitTime = 60000;
    p.TcpServer.MapperHost = odd;
    p.TcpServer.MapperPort = 1;
    p.TcpServer.Send = {QStringLiteral("tcp"), QStringLiteral("SynHTMLSyn1"), true};
    p.TcpServer.IdleTimeout = 9;
    p.TcpServer.HexDefaultReply = true;
    p.UdpServer.Port = 5353;
    p.UdpServer.BufferSize = 1;
    p.UdpServer.IPVersion = 1;
    p.UdpServer.Broadcast = true;
    p.UdpServer.DefaultAction = 3;
    p.UdpServer.MapperHost = QStringLiteral("map");
    p.UdpServer.MapperPort = 2;
    p.UdpServer.Send = {QStringLiteral("udp"), QStringLiteral("SynJavaSyn1"), false};
    p.TcpClient.Host = QStringLiteral("host\u00E9");
    p.TcpClient.Port = 3;
    p.TcpClient.NotifyPeer = false;
    p.TcpClient.ConnectTimeout = 4;
    p.TcpClient.ReadTimeout = -1;
    p.TcpClient.IPVersion = 1;
    p.TcpClient.Send = {QStringLiteral("x"), QStringLiteral("SynGeneralSyn1"), true};
    p.UdpClient.Host = QStringLiteral("uh");
    p.UdpClient.Port = 4;
    p.UdpClient.BufferSize = 65535;
    p.UdpClient.IPVersion = 1;
    p.UdpClient.ReceiveTimeout = -2;
    // The whole text is one line break, so its base64 is "DQo=", and trimming it would leave
    // nothing.
    p.UdpClient.Send = {QStringLiteral("\r\n"), QStringLiteral("SynCssSyn1"), true};
    p.Upnp.ports = QStringLiteral("1000-1010");
    p.Upnp.protocol = 0;
    p.Upnp.description = odd;
    return p;
}

} // namespace LarkspanTest
