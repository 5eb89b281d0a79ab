#pragma once

#include "shell/Shell.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace Larkspan {

// The busy window: at most one open, shown over the main window while the
// caller blocks the user-interface thread; every other window is disabled
// meanwhile and pending messages are processed on every update.
class TFormPleaseWait final : public QObject, public IBusyWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormPleaseWait)

public:
    explicit TFormPleaseWait(QWidget* owner);
    ~TFormPleaseWait() override;

    void Open(const QString& taskName, const QString& taskDescription, double progress = -1,
              bool canCancel = false) override;
    void Update(const QString& taskDescription, double progress = -1) override;
    bool Cancelled() const override;
    void Close() override;

    // The open window, null when none is open.
    QDialog* Window() const;

    static constexpr int kWidth = 484;
    static constexpr int kHeight = 151;

private:
    struct TWindow;

    void DisableOtherWindows();
    void EnableDisabledWindows();
    void CancelClick();
    static void ProcessMessages(int rounds);

    QPointer<QWidget> m_owner;
    std::unique_ptr<TWindow> m_window;
    std::vector<QPointer<QWidget>> m_disabledWindows;
};

} // namespace Larkspan
