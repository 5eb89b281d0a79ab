// tcp-client and udp-client: connect, send, print what comes back, exit.

#include "cli/CliOutput.h"
#include "cli/Command.h"
#include "cli/CommandSupport.h"
#include "cli/PacketEcho.h"
#include "cli/SignalWatch.h"
#include "shell/StopAll.h"
#include "sockets/RequestList.h"
#include "sockets/TcpClient.h"
#include "sockets/UdpClient.h"

namespace Larkspan::Cli {
namespace {

// A client's console lines and activity log. In text mode they go to
// standard error, as standard output carries the data received.
class TClientOutput final : public ISocketClientView {
public:
    explicit TClientOutput(TOutput& out)
        : m_out(out)
    {
    }
    void WriteLog(const QString& title, quint32, const QString& text) override { m_out.Console(title, text); }
    void SetStatus(const QString&) override {}
    void AddLog(const QString& text, TLogLevel level) override
    {
        if (level != TLogLevel::Info) {
            m_out.Error(text);
        }
    }

private:
    TOutput& m_out;
};

QList<TOption> ClientOptions(bool tcp)
{
    QList<TOption> options{
        {QStringLiteral("send"), {}, QStringLiteral("TEXT"), QStringLiteral("text to send once connected")},
        {QStringLiteral("send-hex"), {}, QStringLiteral("HEX"), QStringLiteral("bytes to send, as hex pairs")},
        {QStringLiteral("send-file"), {}, QStringLiteral("FILE"), QStringLiteral("bytes to send, read from a file")},
        {QStringLiteral("wait"), QChar(u'w'), QStringLiteral("MS"),
         tcp ? QStringLiteral("how long to wait for answers (default 1000; 0: until the server closes)")
             : QStringLiteral("how long to wait for answers (default 1000; 0: until a signal)")},
    };
    if (tcp) {
        options.append({QStringLiteral("connect-timeout"), {}, QStringLiteral("MS"),
                        QStringLiteral("how long connecting may take (default: the system's)")});
    } else {
        options.append({QStringLiteral("ipv6"), {}, {}, QStringLiteral("use IPv6 (also chosen by an IPv6 address)")});
        options.append({QStringLiteral("buffer-size"), {}, QStringLiteral("BYTES"),
                        QStringLiteral("longest datagram taken (default 8192)")});
    }
    return options;
}

struct TClientInput {
    QString host;
    quint16 port = 0;
    std::optional<QByteArray> payload;
    int wait = 1000;
};

bool ReadClientInput(const TArguments& args, TClientInput& input, QString& error)
{
    input.host = args.Positionals().value(0).trimmed();
    if (input.host.isEmpty()) {
        error = QStringLiteral("A destination is required!");
        return false;
    }
    const std::optional<quint16> port = PortNumber(args.Positionals().value(1), error);
    if (!port) {
        return false;
    }
    input.port = *port;
    input.payload = PayloadOption(args, QStringLiteral("send"), QStringLiteral("send-hex"), QStringLiteral("send-file"),
                                  &AsciiBytes, error);
    if (!error.isEmpty()) {
        error += QStringLiteral(" Nothing was sent.");
        return false;
    }
    const std::optional<int> wait = args.Number(QStringLiteral("wait"), 0, 86400000, 1000, error);
    if (!wait) {
        return false;
    }
    input.wait = *wait;
    return true;
}

// Connects `client`, sends, waits for answers and closes as closing the
// window does. `ended` tells when nothing more can come.
template <class TClient>
int Exchange(TCommandContext& context, TClient& client, TPacketEcho& echo, const TClientInput& input,
             const std::function<bool()>& ended)
{
    TSignalWatch interrupt;
    TStopAll stopAll;
    client.RegisterStops(stopAll);
    if (!client.SetConnected(true)) {
        StopEverything(stopAll);
        return ExitFailed;
    }
    int code = ExitDone;
    if (input.payload) {
        QString error;
        if (!client.Send(*input.payload, error)) {
            context.out.Error(error);
            code = ExitFailed;
        }
    }
    if (code == ExitDone) {
        RunUntil(interrupt, ended, input.wait > 0 ? input.wait : -1);
    }
    StopEverything(stopAll);
    echo.Drain();
    return code;
}

// The pieces every client run needs: its packet list, whose received bytes
// go to standard output, and its console.
struct TClientParts {
    explicit TClientParts(TCommandContext& context)
        : packets(TRequestList::TRowKind::Plain, MakePayloadPool(context.settings))
        , echo(packets, context.out, TOutput::TReceived::Bytes)
        , view(context.out)
    {
        context.out.SetConsoleToStderr(true);
    }
    TRequestList packets;
    TPacketEcho echo;
    TClientOutput view;
};

// The input and one more number option of a client; says why and gives
// nothing on bad input.
std::optional<int> ReadInput(TCommandContext& context, TClientInput& input, const QString& option, int minimum,
                             int maximum, int fallback)
{
    QString error;
    std::optional<int> value =
        ReadClientInput(context.args, input, error) ? context.args.Number(option, minimum, maximum, fallback, error) : std::nullopt;
    if (!value) {
        context.out.Error(error);
    }
    return value;
}

int RunTcpClient(TCommandContext& context)
{
    TClientInput input;
    // 0: the system's own connect timeout.
    const std::optional<int> connectTimeout = ReadInput(context, input, QStringLiteral("connect-timeout"), 0, 600000, 0);
    if (!connectTimeout) {
        return ExitBadInput;
    }
    TClientParts parts(context);
    TTCPClient client(parts.view, parts.packets);
    client.SetHost(input.host);
    client.SetPort(input.port);
    client.SetConnectTimeout(*connectTimeout);
    // The server closing ends the wait: nothing more can come. A send still
    // queued keeps it going until written.
    return Exchange(context, client, parts.echo, input, [&client] { return !client.IsOpen() && client.QueuedSends() == 0; });
}

int RunUdpClient(TCommandContext& context)
{
    TClientInput input;
    const std::optional<int> bufferSize = ReadInput(context, input, QStringLiteral("buffer-size"), 1, 65535, 8192);
    if (!bufferSize) {
        return ExitBadInput;
    }
    TClientParts parts(context);
    TUDPClient client(parts.view, parts.packets);
    client.SetHost(input.host);
    client.SetPort(input.port);
    client.SetIPv6(context.args.Has(QStringLiteral("ipv6")) || input.host.contains(u':'));
    client.SetBufferSize(*bufferSize);
    client.SetBroadcastEnabled(false);
    // Datagrams have no end: the wait alone ends it.
    return Exchange(context, client, parts.echo, input, {});
}

} // namespace

TCommand TcpClientCommand()
{
    return {{QStringLiteral("tcp-client"), QStringLiteral("HOST PORT [--send TEXT|--send-hex HEX|--send-file F] [--wait MS]"),
             QStringLiteral("Connects, sends, prints what comes back (the data on standard output) and exits."),
             ClientOptions(true), 2, 2},
            &RunTcpClient};
}

TCommand UdpClientCommand()
{
    return {{QStringLiteral("udp-client"), QStringLiteral("HOST PORT [--send TEXT|--send-hex HEX|--send-file F] [--wait MS]"),
             QStringLiteral("Sends a datagram, prints the answers (the data on standard output) and exits."),
             ClientOptions(false), 2, 2},
            &RunUdpClient};
}

} // namespace Larkspan::Cli
