#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace Larkspan {

// A small non-modal window that waits for the user to do something elsewhere
// (click on a panel, say): `check` is polled every millisecond until it
// reports the action done or the user cancels; `finalise` runs in both cases.
class TFormActionWait final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormActionWait)

public:
    using TCheckProc = std::function<void(bool& resolved)>;
    using TFinaliseProc = std::function<void()>;

    static constexpr int kWidth = 259;
    static constexpr int kHeight = 101;

    // Shows the window centred on the mouse pointer and waits (processing
    // messages) until resolved or cancelled. Returns whether it was resolved.
    static bool Open(QWidget* owner, const QString& taskName, const QString& taskDescription,
                     const TCheckProc& checkProc, const TFinaliseProc& finaliseProc);

    bool Resolved = false;
    bool Canceled = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    explicit TFormActionWait(QWidget* owner);
    void SetTask(const QString& taskName, const QString& taskDescription);

    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
};

} // namespace Larkspan
