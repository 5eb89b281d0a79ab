#include "shell/ui/Application.h"

#include "Tamb/SystemThreads/HandOff.h"

#include <QDebug>
#include <QPointer>
#include <QThread>

#include <exception>

namespace Larkspan {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

void TApplication::SetExceptionHandler(TExceptionHandler handler)
{
    m_handler = std::move(handler);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        Report(receiver, QString::fromUtf8(error.what()));
    } catch (...) {
        Report(receiver, QStringLiteral("Unknown exception."));
    }
    return false;
}

void TApplication::Report(QObject* receiver, const QString& message)
{
    if (QThread::currentThread() != thread()) {
        // An event loop of a worker thread: the handler logs and shows boxes,
        // which only the user-interface thread may do. The worker goes on
        // without waiting; the receiver may be gone by then, so it is guarded.
        Tamb::HandOff::PostToUiThread(
            [this, guarded = QPointer<QObject>(receiver), message] { Report(guarded.data(), message); });
        return;
    }
    if (!m_handler) {
        qWarning().noquote() << "Unhandled exception:" << message;
        return;
    }
    try {
        m_handler(receiver, message);
    } catch (...) {
        // The handler itself failed (a box could not be shown, say); keep running.
        qWarning().noquote() << "Unhandled exception while reporting:" << message;
    }
}

} // namespace Larkspan
