#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace LarkspanTest {

// Certificates for the update tests, made by openssl once per test program
// (tests/peers/make-test-certs). Empty paths when openssl failed.
struct TTestCertificates {
    QString CaFile;
    QString ServerCert, ServerKey; // 127.0.0.1, signed by the test CA
    QString OtherCert, OtherKey;   // another host name, signed by the test CA
    QString SelfCert, SelfKey;     // 127.0.0.1, signed by itself
};
const TTestCertificates& TestCertificates();

// tests/peers/update-service.py on 127.0.0.1 at a port the system picked,
// stopped on destruction. It records every request; see the script for the
// paths it serves.
class TUpdateService final {
public:
    explicit TUpdateService(const QString& cert = {}, const QString& key = {});
    ~TUpdateService();
    TUpdateService(const TUpdateService&) = delete;
    TUpdateService& operator=(const TUpdateService&) = delete;

    bool Started() const { return m_port != 0; }
    quint16 Port() const { return m_port; }
    // "https://127.0.0.1:<port>" followed by `path`.
    QString Url(const QString& path) const;
    // An address that answers `body` with `status`.
    QString ReplyUrl(const QByteArray& body, int status = 200) const;
    // The requests so far: "method", "path", "headers" ([name, value] pairs)
    // and "body" (hex).
    QList<QJsonObject> Requests() const;
    // What /file/N and the other file paths send: bytes 0..255 over and over.
    static QByteArray Payload(int size);
    // Waits (bounded) until at least `count` requests arrived.
    bool WaitForRequests(int count, int timeoutMs = 10000) const;

private:
    QProcess m_process;
    QString m_log;
    quint16 m_port = 0;
};

// `openssl s_server` on 127.0.0.1 with the given certificate.
class TOpenSslServer final {
public:
    TOpenSslServer(const QString& cert, const QString& key);
    ~TOpenSslServer();
    TOpenSslServer(const TOpenSslServer&) = delete;
    TOpenSslServer& operator=(const TOpenSslServer&) = delete;

    bool Started() const { return m_port != 0; }
    QString Url(const QString& path) const;

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// nginx on 127.0.0.1 serving the files of `root` over TLS (1.2 and 1.3) with
// the given certificate, in one process, stopped on destruction.
class TNginxServer final {
public:
    TNginxServer(const QString& root, const QString& cert, const QString& key);
    ~TNginxServer();
    TNginxServer(const TNginxServer&) = delete;
    TNginxServer& operator=(const TNginxServer&) = delete;

    bool Started() const { return m_port != 0; }
    QString Url(const QString& path) const;

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// Puts a stub xdg-open first in PATH that appends its arguments to a file
// instead of opening anything. Returns that file's path.
QString InstallOpenerStub();
// The arguments the stub got, one line per argument.
QStringList OpenerCalls();
// Takes the stub (and every other opener) away: PATH leads nowhere.
void RemoveOpeners();

} // namespace LarkspanTest
