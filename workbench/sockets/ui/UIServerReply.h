#pragma once

#include "sockets/ReadAction.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace Larkspan {

class THexView;
class TTextEditor;

// "Client server reply": the data a peer sent, in hex, and an editor for the
// answer, with the time the peer has been waiting. One dialog per packet.
class TFormServerReply final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormServerReply)

public:
    // The result of "Close" (OK is "Reply", Cancel "Do not reply").
    static constexpr int CloseResult = 2;

    TFormServerReply(const QByteArray& data, const TPeer& peer, QWidget* parent = nullptr);
    ~TFormServerReply() override;

    // Shows the dialog modally and returns the user's answer.
    static TReplyAnswer Execute(const QByteArray& data, const TPeer& peer, QWidget* parent);

    // The answer once the dialog has closed: the typed text for "Reply", and
    // the elapsed time shown at that moment.
    TReplyAnswer Answer() const;

    QLabel* ElapsedLabel() const { return m_elapsed; }
    TTextEditor* ReplyEditor() const { return m_reply; }
    THexView* HexPreview() const { return m_hex; }
    QPushButton* ReplyButton() const { return m_replyButton; }
    QPushButton* DoNotReplyButton() const { return m_doNotReply; }
    QPushButton* CloseButton() const { return m_close; }
    // Puts the elapsed time on its label (the timer does so every 2 ms).
    void TimeIndexTimer();

    void done(int result) override;

private:
    QDateTime m_start;
    QLabel* m_elapsed = nullptr;
    THexView* m_hex = nullptr;
    TTextEditor* m_reply = nullptr;
    QPushButton* m_replyButton = nullptr;
    QPushButton* m_doNotReply = nullptr;
    QPushButton* m_close = nullptr;
    QTimer* m_timeIndex = nullptr;
    QString m_elapsedAtClose;
    int m_closedWith = Rejected;
};

} // namespace Larkspan
