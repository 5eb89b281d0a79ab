// The reply and await dialogs, shown without a modal loop and driven by
// their buttons and keys.

#include "QtTestMain.h"

#include "shell/ui/TextEditor.h"
#include "shell/ui/shared/HexView.h"
#include "sockets/ui/UIAwaitConnect.h"
#include "sockets/ui/UIServerReply.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

using namespace Larkspan;

// Checks what the two dialogs show and what they report back once closed. Each test builds its own
// dialog, shows it without blocking, acts on its buttons or keys, and then reads the outcome from
// Answer(), result() or ClosedByConnection(). The reply dialog has to keep three outcomes apart:
// reply, do not reply and close.
class ServerReplyDialogsTest : public QObject {
    Q_OBJECT

private:
    static TPeer Peer() { return {QStringLiteral("::1"), 40123, true}; }

private slots:
    void showsTheSenderAndItsBytes()
    {
        TFormServerReply dialog(QByteArray("\x01\x02hi", 4), Peer());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Client server reply"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("::1"));
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("Label2"))->font().bold());
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("40123"));
        // The byte count is given because the data is binary; the preview must hold it unchanged,
        // control bytes included.
        QCOMPARE(dialog.HexPreview()->Data(), QByteArray("\x01\x02hi", 4));
        QCOMPARE(dialog.HexPreview()->objectName(), QStringLiteral("ServerReplyHexPreview"));
        QCOMPARE(dialog.ReplyEditor()->objectName(), QStringLiteral("ServerReplyDataReply"));
        QVERIFY(dialog.ReplyButton()->isDefault());
        QVERIFY(dialog.minimumWidth() >= 400);
        // The timer puts the elapsed time up as "Ns, Nms".
        QVERIFY(QTest::qWaitFor([&] { return dialog.ElapsedLabel()->text() != QStringLiteral("0:00:00"); }, 5000));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+s, \\d+ms$")).match(dialog.ElapsedLabel()->text()).hasMatch());
    }

    void replyHandsBackTheTypedLinesAndTheShownTime()
    {
        TFormServerReply dialog(QByteArray("q"), Peer());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.ReplyEditor()->setText(QStringLiteral("first\nsecond"));
        // Called by hand so that the label has a measured time at once, without waiting for the
        // timer to fire.
        dialog.TimeIndexTimer();
        dialog.ReplyButton()->click();
        const TReplyAnswer answer = dialog.Answer();
        QCOMPARE(answer.Result, TReplyResult::Reply);
        // The editor's line breaks become CR LF, with none added after the last line.
        QCOMPARE(answer.Text, QStringLiteral("first\r\nsecond"));
        // The answer carries the very text the label shows, so the time logged is the one the user
        // saw.
        QCOMPARE(answer.Elapsed, dialog.ElapsedLabel()->text());
        QVERIFY(!answer.Elapsed.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void emptyEditorRepliesWithNothing()
    {
        TFormServerReply dialog(QByteArray("q"), Peer());
        dialog.show();
        dialog.ReplyButton()->click();
        // An empty reply is still a reply: Result tells it apart from a refusal, not the text.
        QCOMPARE(dialog.Answer().Result, TReplyResult::Reply);
        QVERIFY(dialog.Answer().Text.isEmpty());
    }

    void escapeDoNotReplyAndCloseSendNothing()
    {
        {
            TFormServerReply dialog(QByteArray("q"), Peer());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.ReplyEditor()->setText(QStringLiteral("typed"));
            // Text was typed before, and Escape must drop it rather than send it.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.Answer().Result, TReplyResult::DoNotReply);
            QVERIFY(dialog.Answer().Text.isEmpty());
        }
        {
            TFormServerReply dialog(QByteArray("q"), Peer());
            dialog.show();
            dialog.DoNotReplyButton()->click();
            QCOMPARE(dialog.Answer().Result, TReplyResult::DoNotReply);
        }
        {
            TFormServerReply dialog(QByteArray("q"), Peer());
            dialog.show();
            dialog.CloseButton()->click();
            // Closing the connection has a result code of its own, as accepted and rejected cannot
            // express a third choice.
            QCOMPARE(dialog.result(), TFormServerReply::CloseResult);
            QCOMPARE(dialog.Answer().Result, TReplyResult::Close);
        }
    }

    void awaitDialogCancelOrConnection()
    {
        TFormAwaitConnect cancelled;
        // open() returns at once, unlike exec(), so the test can go on and press the button.
        cancelled.open();
        QCOMPARE(cancelled.windowTitle(), QStringLiteral("Awaiting network connection"));
        QVERIFY(cancelled.findChild<QLabel*>() != nullptr);
        cancelled.CancelButton()->click();
        QVERIFY(!cancelled.isVisible());
        QVERIFY(!cancelled.ClosedByConnection());
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));

        TFormAwaitConnect answered;
        answered.open();
        // Hides the dialog just as Cancel does; only ClosedByConnection() tells the caller which
        // of the two it was.
        answered.CloseByConnection();
        QVERIFY(!answered.isVisible());
        QVERIFY(answered.ClosedByConnection());
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated moc code must be included after it.
LARKSPAN_QTEST_MAIN(ServerReplyDialogsTest)
#include "ServerReplyDialogsTest.moc"
