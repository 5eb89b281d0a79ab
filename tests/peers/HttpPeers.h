#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace LarkspanTest {

// The echo peer (tests/peers/http-echo.py): every answer's body is the
// request exactly as it arrived; "/slow" answers after 30 s.
class TEchoPeer final {
public:
    TEchoPeer() = default;
    ~TEchoPeer();
    TEchoPeer(const TEchoPeer&) = delete;
    TEchoPeer& operator=(const TEchoPeer&) = delete;

    // Empty when it could not start.
    QString Start();
    quint16 Port() const { return m_port; }
    QString Url(const QString& path = QStringLiteral("/")) const;

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// nginx on loopback with its own prefix folder: HTTP and HTTPS (a self-signed
// certificate for 127.0.0.1 made by openssl), gzip for text, "/redirect" to
// "/hello.txt", "/cookie" setting a cookie, "/cookie-echo" answering with the
// Cookie header it got, and the files given to Start under the root.
class TNginxPeer final {
public:
    TNginxPeer() = default;
    ~TNginxPeer();
    TNginxPeer(const TNginxPeer&) = delete;
    TNginxPeer& operator=(const TNginxPeer&) = delete;

    // Files: name under the root -> contents. Empty when it started, else why not.
    QString Start(const QMap<QString, QByteArray>& files);
    // A file of `size` bytes under the root, written without holding it in memory.
    bool AddFile(const QString& name, qint64 size);
    QString Url(const QString& path) const;
    QString TlsUrl(const QString& path) const;
    QString Root() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
};

} // namespace LarkspanTest
