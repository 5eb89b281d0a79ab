#include "QtTestMain.h"

#include "shell/ui/WidgetPrompts.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace Larkspan;

namespace {

// Runs `answer` on the next modal dialog once it is up.
void WhenModalShows(std::function<void(QWidget*)> answer)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start();
}

} // namespace

class WidgetPromptsTest : public QObject {
    Q_OBJECT

private slots:
    void boxShowsBareCarriageReturnsAsLineBreaks()
    {
        QWidget owner;
        owner.show();
        TWidgetPrompts prompts(&owner);
        QString shown;
        WhenModalShows([&shown](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        const TPromptAnswer answer = prompts.Information(QStringLiteral("first:\rsecond\r\rthird"), TPromptButtons::Ok);
        QCOMPARE(answer, TPromptAnswer::Ok);
        QCOMPARE(shown, QStringLiteral("first:\nsecond\n\nthird"));
    }

    void boxCanBeAnsweredWhileTheOwnerIsDisabled()
    {
        QWidget owner;
        owner.show();
        owner.setEnabled(false); // as while a busy window is open
        TWidgetPrompts prompts(&owner);
        bool enabled = false;
        WhenModalShows([&enabled](QWidget* modal) {
            enabled = modal->isEnabled();
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
        });
        QCOMPARE(prompts.Question(QStringLiteral("Stop?"), TPromptButtons::YesNo), TPromptAnswer::No);
        QVERIFY(enabled);
    }

    void yesNoDefaultNoMakesNoTheDefaultButton()
    {
        QWidget owner;
        owner.show();
        TWidgetPrompts prompts(&owner);
        for (const TPromptButtons buttons : {TPromptButtons::YesNoDefaultNo, TPromptButtons::YesNo}) {
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
            QList<QAbstractButton*> shown;
            WhenModalShows([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box != nullptr);
                shown = box->buttons();
                defaultButton = box->standardButton(box->defaultButton());
                box->button(QMessageBox::Yes)->click();
            });
            QCOMPARE(prompts.Warning(QStringLiteral("Are you sure about this?"), buttons), TPromptAnswer::Yes);
            QCOMPARE(shown.size(), 2);
            QCOMPARE(defaultButton == QMessageBox::No, buttons == TPromptButtons::YesNoDefaultNo);
        }
    }

    void inputReturnsTheTextOrNothing()
    {
        QWidget owner;
        owner.show();
        TWidgetPrompts prompts(&owner);
        WhenModalShows([](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Change form opacity"));
            QCOMPARE(dialog->labelText(), QStringLiteral("Enter value between 0 and 255"));
            dialog->setTextValue(QStringLiteral("120"));
            dialog->accept();
        });
        QCOMPARE(prompts.Input(QStringLiteral("Change form opacity"), QStringLiteral("Enter value between 0 and 255"), {}),
                 std::optional<QString>(QStringLiteral("120")));

        WhenModalShows([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        QCOMPARE(prompts.Input(QStringLiteral("Change form opacity"), QStringLiteral("Enter value"), {}),
                 std::optional<QString>());
    }
};

LARKSPAN_QTEST_MAIN(WidgetPromptsTest)
#include "WidgetPromptsTest.moc"
