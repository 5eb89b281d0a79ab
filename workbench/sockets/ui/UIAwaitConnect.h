#pragma once

#include <QDialog>

class QPushButton;

namespace Larkspan {

// "Awaiting network connection": shown while "Await and reply..." waits for
// the next packet of one connection. "Cancel" gives up the prepared reply;
// the awaited packet closes the dialog through CloseByConnection(), which
// keeps it.
class TFormAwaitConnect final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormAwaitConnect)

public:
    explicit TFormAwaitConnect(QWidget* parent = nullptr);

    void CloseByConnection();
    bool ClosedByConnection() const { return m_byConnection; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    QPushButton* m_cancel;
    bool m_byConnection = false;
};

} // namespace Larkspan
