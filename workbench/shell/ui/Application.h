#pragma once

#include <QApplication>

#include <functional>

namespace Larkspan {

// The workbench's application object. An exception that escapes an event
// handler is caught here, at the bottom of every event delivery, and handed to
// the installed handler, so no error ends the program.
class TApplication final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TApplication)

public:
    using TExceptionHandler = std::function<void(QObject* sender, const QString& message)>;

    TApplication(int& argc, char** argv);

    // An empty handler restores the default: the message goes to the debug log.
    void SetExceptionHandler(TExceptionHandler handler);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void Report(QObject* receiver, const QString& message);

    TExceptionHandler m_handler;
};

} // namespace Larkspan
