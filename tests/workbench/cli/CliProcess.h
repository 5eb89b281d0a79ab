#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace CliTest {

// larkspan started as a subprocess; killed when it goes.
class TCli final {
public:
    TCli() = default;
    ~TCli();
    TCli(const TCli&) = delete;
    TCli& operator=(const TCli&) = delete;

    bool Start(const QStringList& arguments);
    // The next line of standard output (without its line break), bounded by
    // `timeoutMs`; empty when none came.
    QByteArray ReadLine(int timeoutMs = 10000);
    // The next --json line whose "kind" is `kind`; empty when none came.
    QJsonObject ReadEvent(const QString& kind, int timeoutMs = 10000);
    // Sends `signal` (SIGTERM, SIGINT).
    void Signal(int signal);
    // Waits for the end; false when it did not come within `timeoutMs`.
    bool Finish(int timeoutMs = 30000);
    int ExitCode() const { return m_process->exitCode(); }
    bool Crashed() const { return m_process->exitStatus() == QProcess::CrashExit; }
    // Everything not read yet (after Finish: all that was left).
    QByteArray Output();
    QByteArray Errors();

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_out;
};

// A run to its end.
struct TRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};
TRun RunCli(const QStringList& arguments, int timeoutMs = 60000);

// Standard output's lines, each parsed as one JSON object; empty objects for
// lines that are not.
QList<QJsonObject> JsonLines(const QByteArray& out);

} // namespace CliTest
