#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <functional>

namespace LarkspanTest {

// A child process started with posix_spawn rather than fork, so that tests
// running under ThreadSanitizer may start peers after threads exist. Killed
// (and reaped) when destroyed.
class TPeerProcess final {
public:
    TPeerProcess() = default;
    ~TPeerProcess();
    TPeerProcess(const TPeerProcess&) = delete;
    TPeerProcess& operator=(const TPeerProcess&) = delete;

    // Standard output goes to a pipe read by ReadLine/ReadAll; standard error
    // is dropped.
    bool Start(const QString& program, const QStringList& arguments);
    // Bounded by `timeoutMs`; empty when nothing came.
    QByteArray ReadLine(int timeoutMs);
    // Everything up to the end of output, bounded by `timeoutMs`.
    QByteArray ReadAll(int timeoutMs);
    // The exit code once the process ended by itself within `timeoutMs`; -1 otherwise.
    int Wait(int timeoutMs);
    void Kill();

private:
    // Reads output until `enough`, its end, or the time is up.
    void ReadUntil(int timeoutMs, const std::function<bool()>& enough);

    pid_t m_pid = -1;
    int m_out = -1;
    QByteArray m_buffer;
};

// Runs a program to its end (bounded) and gives its standard output.
QByteArray RunForOutput(const QString& program, const QStringList& arguments, int timeoutMs = 30000);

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
    TPeerProcess m_process;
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
    TPeerProcess m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
};

} // namespace LarkspanTest
