#include "CliProcess.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <csignal>

namespace CliTest {

TCli::~TCli()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
}

bool TCli::Start(const QStringList& arguments)
{
    m_process = std::make_unique<QProcess>();
    m_process->start(QStringLiteral(LARKSPAN_CLI), arguments);
    return m_process->waitForStarted(10000);
}

QByteArray TCli::ReadLine(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        m_out += m_process->readAllStandardOutput();
        if (const qsizetype end = m_out.indexOf('\n'); end >= 0) {
            QByteArray line = m_out.left(end);
            m_out.remove(0, end + 1);
            return line;
        }
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || (m_process->state() == QProcess::NotRunning && m_process->bytesAvailable() == 0)) {
            return {};
        }
        m_process->waitForReadyRead(static_cast<int>(std::min<qint64>(left, 100)));
    }
}

QJsonObject TCli::ReadEvent(const QString& kind, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QByteArray line = ReadLine(static_cast<int>(timeoutMs - timer.elapsed()));
        if (line.isEmpty()) {
            continue;
        }
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value(QStringLiteral("kind")).toString() == kind) {
            return object;
        }
    }
    return {};
}

void TCli::Signal(int signal)
{
    ::kill(static_cast<pid_t>(m_process->processId()), signal);
}

bool TCli::Finish(int timeoutMs)
{
    return m_process->state() == QProcess::NotRunning || m_process->waitForFinished(timeoutMs);
}

QByteArray TCli::Output()
{
    QByteArray all = m_out + m_process->readAllStandardOutput();
    m_out.clear();
    return all;
}

QByteArray TCli::Errors()
{
    return m_process->readAllStandardError();
}

TRun RunCli(const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(QStringLiteral(LARKSPAN_CLI), arguments);
    TRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(10000);
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QList<QJsonObject> JsonLines(const QByteArray& out)
{
    QList<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.isEmpty()) {
            objects.append(QJsonDocument::fromJson(line).object());
        }
    }
    return objects;
}

} // namespace CliTest
