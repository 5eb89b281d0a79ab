#include "TestEnvironment.h"

#include "shell/ScriptedPrompts.h"
#include "shell/ui/Application.h"
#include "shell/ui/UIMain.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <stdexcept>

using namespace Larkspan;

namespace {

// Throws from its event handler, as a failing click handler would.
class TThrowingButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QPushButton::mouseReleaseEvent(event);
        throw std::runtime_error("handler failed");
    }
};

} // namespace

// Runs under the workbench's own application object, so it has a main of its own.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void exceptionFromAnEventHandlerReachesTheHandler()
    {
        auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
        QVERIFY(app != nullptr);
        QObject* sender = nullptr;
        QString message;
        app->SetExceptionHandler([&](QObject* s, const QString& m) {
            sender = s;
            message = m;
        });
        TThrowingButton button(QStringLiteral("Go"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(message, QStringLiteral("handler failed"));
        QCOMPARE(sender, &button);
        app->SetExceptionHandler({});
    }

    void exceptionInAWorkersEventLoopIsHandledOnTheUiThread()
    {
        // Throws when it receives any posted event.
        struct TThrowingReceiver final : QObject {
            bool event(QEvent* event) override
            {
                if (event->type() == QEvent::User) {
                    throw std::runtime_error("worker handler failed");
                }
                return QObject::event(event);
            }
        };
        auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
        QVERIFY(app != nullptr);
        QString message;
        QThread* handledOn = nullptr;
        app->SetExceptionHandler([&](QObject*, const QString& m) {
            message = m;
            handledOn = QThread::currentThread();
        });
        // The receiver lives on a worker with an event loop of its own, and the
        // event is posted there too, so only the report crosses threads.
        std::atomic<bool> delivered{false};
        std::thread worker([&] {
            TThrowingReceiver receiver;
            QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
            QCoreApplication::sendPostedEvents(&receiver);
            delivered = true;
        });
        struct TStop {
            std::thread& Thread;
            TApplication& App;
            ~TStop()
            {
                Thread.join();
                App.SetExceptionHandler({});
            }
        } stop{worker, *app};
        QTRY_VERIFY(delivered.load());
        QTRY_COMPARE(message, QStringLiteral("worker handler failed"));
        QCOMPARE(handledOn, QCoreApplication::instance()->thread());
    }

    void mainWindowInstallsHandleExceptionAndKeepsRunning()
    {
        TScriptedPrompts prompts;
        TMain main(&prompts);
        main.AppSettings().ExceptionHandling = 2;
        auto* button = new TThrowingButton(QStringLiteral("Go"), main.WorkArea(TToolTab::Upnp));
        main.ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::Upnp));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTest::mouseClick(button, Qt::LeftButton);

        QCOMPARE(static_cast<int>(prompts.Asked().size()), 1);
        QCOMPARE(prompts.Asked()[0].kind, TScriptedPrompts::TKind::Information);
        QCOMPARE(prompts.Asked()[0].text,
                 QStringLiteral("The application encountered an error:\rhandler failed\r\r"
                                "If this issue persists, please report this bug."));
        QCOMPARE(main.LogSnapshot().last().AMessage, QStringLiteral("EXCEPTION OCCURED! Message: handler failed"));

        // Still alive: a second failure is handled the same way.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(static_cast<int>(prompts.Asked().size()), 2);
    }
};

int main(int argc, char** argv)
{
    LarkspanTest::IsolateEnvironment();
    TApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
