#include "HttpPeers.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace LarkspanTest {

namespace {

constexpr int kStartMs = 10000;

quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool Listening(quint16 port)
{
    // Bounded: 100 tries, 50 ms apart.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200)) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.kill();
    process.waitForFinished(kStartMs);
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

TEchoPeer::~TEchoPeer()
{
    Stop(m_process);
}

QString TEchoPeer::Start()
{
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(LARKSPAN_PEERS_DIR "/http-echo.py"), QStringLiteral("127.0.0.1")});
    if (!m_process.waitForStarted(kStartMs) || !m_process.waitForReadyRead(kStartMs)) {
        return QStringLiteral("the echo peer did not start: ") + m_process.errorString()
               + QString::fromUtf8(m_process.readAllStandardError());
    }
    m_port = static_cast<quint16>(m_process.readLine().trimmed().toUInt());
    return m_port == 0 ? QStringLiteral("the echo peer printed no port") : QString();
}

QString TEchoPeer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

TNginxPeer::~TNginxPeer()
{
    Stop(m_process);
}

QString TNginxPeer::Root() const
{
    return m_dir.filePath(QStringLiteral("www"));
}

bool TNginxPeer::AddFile(const QString& name, qint64 size)
{
    QFile file(Root() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>('a' + i % 26);
    }
    for (qint64 written = 0; written < size;) {
        const qint64 part = std::min<qint64>(block.size(), size - written);
        if (file.write(block.constData(), part) != part) {
            return false;
        }
        written += part;
    }
    return true;
}

QString TNginxPeer::Start(const QMap<QString, QByteArray>& files)
{
    if (!m_dir.isValid()) {
        return QStringLiteral("no temporary folder");
    }
    const QString dir = m_dir.path();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!WriteFile(Root() + QLatin1Char('/') + it.key(), it.value())) {
            return QStringLiteral("cannot write ") + it.key();
        }
    }
    QDir().mkpath(Root());
    QDir().mkpath(dir + QStringLiteral("/tmp"));

    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   dir + QStringLiteral("/key.pem"), QStringLiteral("-out"), dir + QStringLiteral("/cert.pem")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        return QStringLiteral("openssl could not make a certificate: ")
               + QString::fromUtf8(openssl.readAllStandardError());
    }

    m_port = FreePort();
    m_tlsPort = FreePort();
    const QString config = QStringLiteral(R"(daemon off;
master_process off;
error_log %1/error.log;
pid %1/nginx.pid;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path %1/tmp/body;
    proxy_temp_path %1/tmp/proxy;
    fastcgi_temp_path %1/tmp/fastcgi;
    uwsgi_temp_path %1/tmp/uwsgi;
    scgi_temp_path %1/tmp/scgi;
    types { text/plain txt; application/json json; application/xml xml; text/html html; }
    default_type application/octet-stream;
    gzip on;
    gzip_min_length 0;
    gzip_types text/plain application/json application/xml;
    keepalive_requests 100000;
    server {
        listen 127.0.0.1:%2;
        listen 127.0.0.1:%3 ssl;
        ssl_certificate %1/cert.pem;
        ssl_certificate_key %1/key.pem;
        root %1/www;
        location = /redirect { return 302 /hello.txt; }
        location = /cookie { add_header Set-Cookie "session=abc123; Path=/"; return 200 "set\n"; }
        location = /cookie-echo { return 200 "cookie=$http_cookie"; }
    }
}
)")
                               .arg(dir)
                               .arg(m_port)
                               .arg(m_tlsPort);
    if (!WriteFile(dir + QStringLiteral("/nginx.conf"), config.toUtf8())) {
        return QStringLiteral("cannot write the nginx configuration");
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/sbin/nginx"),
                    {QStringLiteral("-p"), dir, QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf"),
                     QStringLiteral("-e"), dir + QStringLiteral("/error.log")});
    if (!m_process.waitForStarted(kStartMs) || !Listening(m_port) || !Listening(m_tlsPort)) {
        QFile log(dir + QStringLiteral("/error.log"));
        log.open(QIODevice::ReadOnly);
        return QStringLiteral("nginx did not start: ") + QString::fromUtf8(m_process.readAll() + log.readAll());
    }
    return {};
}

QString TNginxPeer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString TNginxPeer::TlsUrl(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_tlsPort).arg(path);
}

} // namespace LarkspanTest
