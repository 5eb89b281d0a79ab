#include "ScanPeers.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/socket.h>

#include <csignal>
#include <unistd.h>

// The peers are started by fork and exec while the test runs threads; the
// child only execs, which ThreadSanitizer cannot tell from a child that goes
// on running.
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}

namespace LarkspanTest {

TScanPeers::~TScanPeers()
{
    for (const int fd : m_listeners) {
        ::close(fd);
    }
    for (const pid_t pid : m_processes) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

bool TScanPeers::Available(QString* missing)
{
    for (const char* program : {"ncat", "socat"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            *missing = QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(program);
            return false;
        }
    }
    return true;
}

quint16 TScanPeers::FreePort(bool udp)
{
    const int fd = ::socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

void TScanPeers::Start(const QString& program, const QStringList& arguments)
{
    // fork and exec rather than QProcess, whose clone-based start shares this
    // process's memory with the child and so confuses ThreadSanitizer.
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& argument : arguments) {
        texts.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A test that dies (a sanitizer stop, a crash) takes its peers with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid > 0) {
        m_processes.push_back(pid);
    }
}

quint16 TScanPeers::QueueListener(const QString& bind)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, bind.toLatin1().constData(), &address.sin_addr);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4096) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return 0;
    }
    m_listeners.push_back(fd);
    return ntohs(address.sin_port);
}

quint16 TScanPeers::SilentTcp(const QString& bind)
{
    const quint16 port = FreePort();
    Start(QStringLiteral("ncat"), {QStringLiteral("-lk"), bind, QString::number(port)});
    WaitForTcp(bind == QStringLiteral("0.0.0.0") ? QStringLiteral("127.0.0.1") : bind, port);
    return port;
}

QString TScanPeers::PayloadFile(const QByteArray& content)
{
    QFile file(m_folder.filePath(QStringLiteral("payload%1").arg(++m_files)));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
    return file.fileName();
}

quint16 TScanPeers::TcpSocat(const QString& command)
{
    const quint16 port = FreePort();
    Start(QStringLiteral("socat"),
          {QStringLiteral("TCP4-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port), QStringLiteral("SYSTEM:") + command});
    WaitForTcp(QStringLiteral("127.0.0.1"), port);
    return port;
}

quint16 TScanPeers::Greeter(const QByteArray& greeting)
{
    return TcpSocat(QStringLiteral("cat ") + PayloadFile(greeting));
}

quint16 TScanPeers::Flood()
{
    return TcpSocat(QStringLiteral("yes A"));
}

quint16 TScanPeers::UdpResponder(const QByteArray& answer, quint16 port)
{
    if (port == 0) {
        port = FreePort(true);
    }
    Start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LARKSPAN_PEERS_DIR "/udp-responder.py"),
                                               QStringLiteral("127.0.0.1"), QString::number(port), PayloadFile(answer)});
    WaitForUdp(port);
    return port;
}

bool TScanPeers::UdpServices()
{
    Start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral(LARKSPAN_PEERS_DIR "/udp-services.py"), QStringLiteral("127.0.0.1")});
    return WaitForUdp(7); // the echo service, bound last but one, answers once all are
}

bool WaitForTcp(const QString& address, quint16 port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(address, port);
        if (socket.waitForConnected(100)) {
            socket.abort();
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

bool WaitForUdp(quint16 port)
{
    // Plain sockets: a refusal must not pass for an answer.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        target.sin_port = htons(port);
        char answer[64];
        pollfd wait{fd, POLLIN, 0};
        const bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0
            && ::send(fd, "?", 1, 0) == 1 && ::poll(&wait, 1, 100) == 1 && ::recv(fd, answer, sizeof answer, 0) > 0;
        ::close(fd);
        if (answered) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

} // namespace LarkspanTest
