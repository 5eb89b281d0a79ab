#include "shell/ui/Application.h"

#include <QDebug>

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
