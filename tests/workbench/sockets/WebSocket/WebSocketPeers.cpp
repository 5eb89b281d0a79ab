/*
 * Runs the Python echo server as a child process and talks to it through the lines it prints: the
 * first one gives the port, and a later one reports how a connection closed.
 */
#include "WebSocketPeers.h"

namespace WebSocketTest {

QString TEchoServer::Start(const QString& address, bool noLimits)
{
    QStringList arguments{QStringLiteral(LARKSPAN_PEERS_DIR "/ws-echo.py"), address};
    if (noLimits) {
        arguments.append(QStringLiteral("--no-limits"));
    }
    if (!m_process.Start(QStringLiteral("/usr/bin/python3"), arguments)) {
        return QStringLiteral("could not start /usr/bin/python3");
    }
    const QByteArray line = m_process.ReadLine(20000).trimmed();
    bool ok = false;
    m_port = static_cast<quint16>(line.toUInt(&ok));
    if (!ok || m_port == 0) {
        return QStringLiteral("ws-echo.py printed no port (is python3-websockets installed?): \"%1\"")
            .arg(QString::fromLatin1(line));
    }
    return {};
}

int TEchoServer::ClosedCode(int timeoutMs)
{
    const QByteArray line = m_process.ReadLine(timeoutMs).trimmed();
    if (!line.startsWith("closed ")) {
        return -1;
    }
    bool ok = false;
    // "closed " is seven characters long, so "closed 1006" gives 1006; a rest that is no number
    // gives -1.
    const int code = line.mid(7).toInt(&ok);
    return ok ? code : -1;
}

} // namespace WebSocketTest
