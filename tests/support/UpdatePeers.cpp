/*
 * Starts real TLS servers as child processes for the update tests, and swaps the desktop opener
 * for a stub that records its arguments. The server constructors block until the child prints its
 * port or accepts a connection. A port still 0 means the start failed, so a test checks Started()
 * before it uses an address. Logs, certificates and configuration go below the isolated root, so
 * IsolateEnvironment has to run first. What the Python service and the stub saw comes back through
 * files that Requests() and OpenerCalls() read afresh on each call.
 */
#include "UpdatePeers.h"

#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

namespace LarkspanTest {
namespace {

QString PeersDir()
{
    return SourceDir() + QStringLiteral("/tests/peers");
}

// Makes the parent folder of the path but not the path itself, so a caller that wants a folder
// there creates it. For "nginx-1/conf" the folder update-peers/nginx-1 exists afterwards and conf
// does not.
QString Scratch(const QString& name)
{
    const QString path = IsolatedRoot() + QStringLiteral("/update-peers/") + name;
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

// Reads the process's output until `pattern` matches; its first group is the port.
quint16 ReadPort(QProcess& process, const QRegularExpression& pattern)
{
    // Output is kept across rounds, so a match does not depend on how the text was split between
    // reads.
    QByteArray seen;
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        process.waitForReadyRead(200);
        seen += process.readAllStandardOutput();
        const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(seen));
        if (match.hasMatch()) {
            return static_cast<quint16>(match.captured(1).toUInt());
        }
        // Looked at after the output was read and matched, so a port printed just before the exit
        // still counts. A program that ended without one does not use up the 15 seconds.
        if (process.state() == QProcess::NotRunning) {
            break;
        }
    }
    return 0;
}

// Kills rather than asks, since nothing in these servers needs an orderly end, then waits so that
// the child is gone before its QProcess is destroyed. A process that never started is left alone.
void Stop(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

const TTestCertificates& TestCertificates()
{
    // The lambda runs once, on the first call, and a failure is kept as well: later callers then
    // get the same empty paths without another attempt.
    static const TTestCertificates certificates = [] {
        TTestCertificates made;
        const QString dir = Scratch(QStringLiteral("certs"));
        QProcess openssl;
        openssl.start(QStringLiteral("/bin/bash"), {PeersDir() + QStringLiteral("/make-test-certs"), dir});
        // The exit code means something only after the process has finished, hence the order of
        // the two checks.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            return made;
        }
        made.CaFile = dir + QStringLiteral("/ca.pem");
        made.ServerCert = dir + QStringLiteral("/server.pem");
        made.ServerKey = dir + QStringLiteral("/server.key");
        made.OtherCert = dir + QStringLiteral("/other.pem");
        made.OtherKey = dir + QStringLiteral("/other.key");
        made.SelfCert = dir + QStringLiteral("/self.pem");
        made.SelfKey = dir + QStringLiteral("/self.key");
        return made;
    }();
    return certificates;
}

// An empty `cert` or `key` selects the server pair signed by the test CA. The serial gives every
// instance its own log, service-1.jsonl, then service-2.jsonl, so Requests() never mixes two
// services.
TUpdateService::TUpdateService(const QString& cert, const QString& key)
{
    static int serial = 0;
    m_log = Scratch(QStringLiteral("service-%1.jsonl").arg(++serial));
    const TTestCertificates& certs = TestCertificates();
    // ReadPort reads standard output, so keeping the channels apart keeps error text out of the
    // search for the port.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {PeersDir() + QStringLiteral("/update-service.py"), cert.isEmpty() ? certs.ServerCert : cert,
                     key.isEmpty() ? certs.ServerKey : key, m_log});
    m_port = ReadPort(m_process, QRegularExpression(QStringLiteral("PORT (\\d+)")));
}

TUpdateService::~TUpdateService()
{
    Stop(m_process);
}

QString TUpdateService::Url(const QString& path) const
{
    // The path is filled in last. An escape in it such as "%22" would otherwise be taken for a
    // place marker by a later arg().
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString TUpdateService::ReplyUrl(const QByteArray& body, int status) const
{
    // Percent-encoding keeps characters such as & and # in the body from ending the query value:
    // {"a":1} travels as %7B%22a%22%3A1%7D.
    return Url(QStringLiteral("/reply?status=%1&body=%2")
                   .arg(status)
                   .arg(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(body)))));
}

QByteArray TUpdateService::Payload(int size)
{
    QByteArray out;
    out.reserve(size);
    for (int i = 0; i < size; ++i) {
        // The value follows from the offset alone, so a part of a download can be checked without
        // the rest: byte 299 is 299 % 256 = 43.
        out.append(static_cast<char>(i % 256));
    }
    return out;
}

QList<QJsonObject> TUpdateService::Requests() const
{
    QList<QJsonObject> requests;
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly)) {
        return requests;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A log that ends in a line break splits into one empty last piece, which must not count
        // as a request.
        if (!line.trimmed().isEmpty()) {
            requests.append(QJsonDocument::fromJson(line).object());
        }
    }
    return requests;
}

// Polls the log every 10 ms and looks at it before the deadline, so requests already there succeed
// even with a timeout of 0. The calling thread sleeps meanwhile and its event loop does not run.
bool TUpdateService::WaitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (Requests().size() < count) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

TOpenSslServer::TOpenSslServer(const QString& cert, const QString& key)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/bin/openssl"), {QStringLiteral("s_server"), QStringLiteral("-accept"),
                                                QStringLiteral("127.0.0.1:0"), QStringLiteral("-cert"), cert,
                                                QStringLiteral("-key"), key, QStringLiteral("-www")});
    m_port = ReadPort(m_process, QRegularExpression(QStringLiteral("ACCEPT [^\\n]*:(\\d+)")));
}

TOpenSslServer::~TOpenSslServer()
{
    Stop(m_process);
}

QString TOpenSslServer::Url(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// m_port is set only once a connection succeeds, so every earlier way out leaves Started() false.
TNginxServer::TNginxServer(const QString& root, const QString& cert, const QString& key)
{
    static int serial = 0;
    const QString dir = Scratch(QStringLiteral("nginx-%1/conf").arg(++serial));
    const QString prefix = QFileInfo(dir).path();
    quint16 port = 0;
    {
        QTcpServer probe; // a port nobody uses now; nginx cannot report one it picked
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            return;
        }
        // The probe closes at the end of this block, which frees the port before nginx binds it.
        port = probe.serverPort();
    }
    QFile conf(prefix + QStringLiteral("/nginx.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    // Without a daemon or a master process, nginx stays the direct child that Stop() kills. Logs
    // and temporary folders sit below the prefix, so it needs no write access to system folders.
    // The three paths go in with one arg() call, so a percent sign in one is not read as a marker
    // for the next.
    conf.write(QStringLiteral("daemon off;\nmaster_process off;\nworker_processes 1;\n"
                              "error_log %1/error.log;\npid %1/nginx.pid;\n"
                              "events { worker_connections 64; }\n"
                              "http {\n access_log off;\n default_type application/octet-stream;\n sendfile on;\n"
                              " client_body_temp_path %1/t1; proxy_temp_path %1/t2; fastcgi_temp_path %1/t3;\n"
                              " uwsgi_temp_path %1/t4; scgi_temp_path %1/t5;\n"
                              " server {\n  listen 127.0.0.1:%2 ssl;\n  ssl_certificate %3;\n"
                              "  ssl_certificate_key %4;\n  ssl_protocols TLSv1.2 TLSv1.3;\n  root %5;\n }\n}\n")
                   .arg(prefix)
                   .arg(port)
                   .arg(cert, key, root)
                   .toUtf8());
    // Closing flushes the text to disk before nginx reads it.
    conf.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/sbin/nginx"),
                    {QStringLiteral("-p"), prefix, QStringLiteral("-c"), conf.fileName()});
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // A plain TCP connection is enough to show that nginx is listening; no TLS handshake takes
        // place here.
        if (socket.waitForConnected(200)) {
            m_port = port;
            return;
        }
        QThread::msleep(50);
    }
}

TNginxServer::~TNginxServer()
{
    Stop(m_process);
}

QString TNginxServer::Url(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString InstallOpenerStub()
{
    const QString dir = Scratch(QStringLiteral("opener"));
    QDir().mkpath(dir);
    const QString log = dir + QStringLiteral("/calls.txt");
    const QString stub = dir + QStringLiteral("/xdg-open");
    QFile file(stub);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Writes one line per argument, and "$@" keeps spaces together: the arguments "a b" and
        // "c" give two lines. arg() replaces %1 and leaves %s to the shell.
        file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n")
                       .arg(log)
                       .toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Replaces PATH for the whole test process and the children it starts later. The stub's folder
    // comes first, so it is found before an installed xdg-open.
    qputenv("PATH", QFile::encodeName(dir) + ":/usr/bin:/bin");
    return log;
}

// No log yet means no calls. Installing the stub again does not empty the log, so the calls add up
// over the whole test program.
QStringList OpenerCalls()
{
    QFile file(IsolatedRoot() + QStringLiteral("/update-peers/opener/calls.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void RemoveOpeners()
{
    // The .keep file is never written; naming it makes Scratch create the empty folder around it,
    // which then is all of PATH.
    const QString empty = Scratch(QStringLiteral("no-opener/.keep"));
    qputenv("PATH", QFile::encodeName(QFileInfo(empty).path()));
}

} // namespace LarkspanTest
