/*
 * Starts real HTTP servers as child processes for tests to talk to. One class wraps a spawned
 * child, with its output on a pipe, bounded reads and waits, and a kill on destruction; the echo
 * and nginx peers are built on it. The echo peer picks its own port and prints it, while nginx is
 * given ports chosen here and is probed until it accepts connections. Start must succeed before
 * the URLs mean anything, and the peers report failure as text, with an empty string for success.
 */
#include "HttpPeers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace LarkspanTest {

namespace {

// The longest wait, in milliseconds, for the echo peer to print its port.
constexpr int kStartMs = 10000;

// Listening on port 0 lets the system choose a port. The probe closes on return, which frees the
// number for the server that will bind it. 0 means that listening failed.
quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool Listening(quint16 port)
{
    // Bounded: 100 tries, 50 ms apart.
    for (int i = 0; i < 100; ++i) {
        // A new socket for each try, so a refused attempt leaves no state behind. At worst, 100
        // tries of 200 ms plus 50 ms of sleep take 25 s.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200)) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}


// Creates the parent folders first, so names such as "a/b.txt" work. A short write counts as
// failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

TPeerProcess::~TPeerProcess()
{
    Kill();
}

bool TPeerProcess::Start(const QString& program, const QStringList& arguments)
{
    int pipeFds[2];
    // Close-on-exec keeps the child from inheriting the pipe's own descriptors. The copy that dup2
    // makes on standard output does not carry the flag, so it survives the exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const QByteArray path = program.toLocal8Bit();
    // storage owns the bytes that argv points into. It is filled before any pointer is taken and
    // must live until the spawn call returns.
    std::vector<QByteArray> storage{path};
    for (const QString& argument : arguments) {
        storage.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& item : storage) {
        argv.push_back(item.data());
    }
    argv.push_back(nullptr);
    // The "p" form searches PATH for a bare name such as "openssl". Failure comes back as the
    // return value, not through errno.
    const int result = ::posix_spawnp(&m_pid, path.constData(), &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed whether or not the spawn worked: a pipe reports its end
    // only after the last writer has closed it, so ReadAll would otherwise run to its time limit.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (result != 0) {
        ::close(pipeFds[0]);
        // The pid is not defined after a failed spawn; -1 keeps Kill and Wait from acting on it.
        m_pid = -1;
        return false;
    }
    m_out = pipeFds[0];
    return true;
}

void TPeerProcess::ReadUntil(int timeoutMs, const std::function<bool()>& enough)
{
    QElapsedTimer timer;
    timer.start();
    while (!enough() && m_out >= 0 && timer.elapsed() < timeoutMs) {
        // Polling in slices of 50 ms brings the loop back to its time limit even when the child
        // stays silent.
        pollfd fd{m_out, POLLIN, 0};
        if (::poll(&fd, 1, 50) <= 0) {
            continue;
        }
        char chunk[65536];
        const ssize_t got = ::read(m_out, chunk, sizeof chunk);
        // End of output or a read error stops the reading. The descriptor stays open until Kill,
        // so a later call comes back here at once.
        if (got <= 0) {
            return;
        }
        m_buffer.append(chunk, got);
    }
}

QByteArray TPeerProcess::ReadLine(int timeoutMs)
{
    ReadUntil(timeoutMs, [this] { return m_buffer.contains('\n'); });
    const qsizetype end = m_buffer.indexOf('\n');
    // The newline is part of the result, and what follows it waits for the next call: "80\nab"
    // gives "80\n" and keeps "ab". Without a newline, whatever has arrived is handed out.
    const QByteArray line = end < 0 ? m_buffer : m_buffer.left(end + 1);
    m_buffer.remove(0, line.size());
    return line;
}

QByteArray TPeerProcess::ReadAll(int timeoutMs)
{
    // The condition is never met, so reading stops at the end of output or when time is up.
    ReadUntil(timeoutMs, [] { return false; });
    QByteArray all;
    all.swap(m_buffer);
    return all;
}

int TPeerProcess::Wait(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_pid > 0 && timer.elapsed() < timeoutMs) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // Once reaped, the number may be given to another process, so it is forgotten here and
            // Kill cannot hit a stranger. A child ended by a signal gives -1, the same as a
            // timeout.
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        QThread::msleep(10);
    }
    return -1;
}

void TPeerProcess::Kill()
{
    // The wait after the signal reaps the child, which would otherwise stay as a zombie. The pipe
    // is handled separately because Wait clears the pid but leaves the pipe open. Both fields end
    // at -1, so a second call does nothing.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    if (m_out >= 0) {
        ::close(m_out);
        m_out = -1;
    }
}

QByteArray RunForOutput(const QString& program, const QStringList& arguments, int timeoutMs)
{
    TPeerProcess process;
    if (!process.Start(program, arguments)) {
        return "<did not start>";
    }
    // Output is read before waiting, since a child that fills the pipe blocks and would never
    // exit. Each step has the full limit, so the call can take about twice timeoutMs; a child
    // still running then is killed by the destructor.
    const QByteArray output = process.ReadAll(timeoutMs);
    process.Wait(timeoutMs);
    return output;
}

TEchoPeer::~TEchoPeer() = default;

// An empty result means the peer is ready, otherwise it holds the reason.
QString TEchoPeer::Start()
{
    if (!m_process.Start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral(LARKSPAN_PEERS_DIR "/http-echo.py"), QStringLiteral("127.0.0.1")})) {
        return QStringLiteral("the echo peer did not start");
    }
    // Text that is no number converts to 0, as does an empty line after a timeout, so one check
    // covers both.
    m_port = static_cast<quint16>(m_process.ReadLine(kStartMs).trimmed().toUInt());
    return m_port == 0 ? QStringLiteral("the echo peer printed no port") : QString();
}

QString TEchoPeer::Url(const QString& path) const
{
    // The path is put in last, so a percent sequence inside it is not taken for a placeholder.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// Members are destroyed in reverse order, so nginx is killed before the temporary folder it serves
// from is removed.
TNginxPeer::~TNginxPeer() = default;

QString TNginxPeer::Root() const
{
    return m_dir.filePath(QStringLiteral("www"));
}

// Needs the root folder to exist, which Start takes care of; this method creates none.
bool TNginxPeer::AddFile(const QString& name, qint64 size)
{
    QFile file(Root() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // The content is one block of 1 MiB running through a to z, written over and over. A size of
    // 2500000 takes two full blocks and a last part of 402848 bytes. The alphabet restarts at each
    // block, so offset 1048575 holds 'v' and the next byte is 'a'.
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
    // Needed even when no files were given. The tmp folder holds nginx's temporary paths, which
    // keeps it out of system folders.
    QDir().mkpath(Root());
    QDir().mkpath(dir + QStringLiteral("/tmp"));

    TPeerProcess openssl;
    const bool sslStarted = openssl.Start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   dir + QStringLiteral("/key.pem"), QStringLiteral("-out"), dir + QStringLiteral("/cert.pem")});
    // A start that worked says nothing about the result; exit code 0 within 30 s does.
    if (!sslStarted || openssl.Wait(30000) != 0) {
        return QStringLiteral("openssl could not make a certificate");
    }

    m_port = FreePort();
    m_tlsPort = FreePort();
    // Without daemon and master mode nginx stays the one process that was spawned, so killing that
    // pid ends the server. %1 is the temporary folder throughout, %2 the HTTP port and %3 the
    // HTTPS port.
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
    const bool started = m_process.Start(QStringLiteral("/usr/sbin/nginx"),
                                         {QStringLiteral("-p"), dir, QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf"),
                                          QStringLiteral("-e"), dir + QStringLiteral("/error.log")});
    // A successful spawn does not prove that the configuration was accepted or the ports bound, so
    // both ports must take a connection. On failure nginx's own log becomes the reason.
    if (!started || !Listening(m_port) || !Listening(m_tlsPort)) {
        QFile log(dir + QStringLiteral("/error.log"));
        log.open(QIODevice::ReadOnly);
        return QStringLiteral("nginx did not start: ") + QString::fromUtf8(log.readAll());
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
