// The "Web Sockets" tab in a real main window, against the python3-websockets
// echo server on loopback.

#include "FindControl.h"
#include "QtTestMain.h"
#include "TestClient.h"
#include "PaceWatch.h"
#include "WaitUntil.h"
#include "WebSocketPeers.h"

#include "shell/LogStore.h"
#include "shell/ScriptedPrompts.h"
#include "shell/ui/ActivityLog.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/UIMain.h"
#include "shell/ui/UIPleaseWait.h"
#include "shell/ui/shared/Console.h"
#include "sockets/RequestList.h"
#include "sockets/ui/PacketLists.h"
#include "sockets/ui/PacketListView.h"
#include "sockets/ui/WebSocketTab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include <cerrno>
#include <memory>

using namespace Larkspan;
using namespace WebSocketTest;
using SocketTest::WaitUntil;
using TKind = TScriptedPrompts::TKind;

// Each test gets a new main window with the tab in it from init() and works it as a user would: it
// finds controls by object name, clicks them, and then looks at the prompts, the console, the
// activity log and the packet list. Tests that need a peer start their own TEchoServer and pass
// its port to ConnectTo(). Since records and console lines can arrive after the click that caused
// them, checks on them mostly go through WaitUntil().
class WebSocketTabTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_main because the window is given a plain pointer to it: members are
    // destroyed in reverse order, so the prompts outlive the window.
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;
    // Owned by the work area it is laid out in, not by this class. It is valid from init() until
    // cleanup() resets m_main, and must not be deleted here.
    TWebSocketTab* m_tab = nullptr;

    // The search starts at the main window because the tab's controls are split between the tab
    // itself and a settings panel.
    template <class T>
    T* Control(const char* name) const
    {
        return LarkspanTest::FindControl<T>(m_main.get(), name);
    }

    // Null while no busy window is open, which is what ConnectTo() waits for. The cast is
    // unchecked and relies on PleaseWait() being a TFormPleaseWait.
    QDialog* BusyWindow() const { return static_cast<TFormPleaseWait&>(m_main->PleaseWait()).Window(); }

    TRequestList& Packets() const { return *m_main->RequestList(TToolTab::WebSockets); }

    QString ConsoleText() const
    {
        // Flushed first, so that lines the console still holds back are part of the text that is
        // compared.
        m_tab->Console()->Flush();
        return m_tab->Console()->toPlainText();
    }

    // Console lines without their time stamps.
    QStringList ConsoleLines() const
    {
        QStringList lines;
        for (const QString& line : ConsoleText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Cuts after the first "] ", so "[stamp] READ DATA" becomes "READ DATA".
            lines.append(line.mid(line.indexOf(QStringLiteral("] ")) + 2));
        }
        return lines;
    }

    // Matches the whole message, not a part of it, and looks in the store behind the activity log
    // rather than in what is on screen.
    bool HasLog(const QString& text) const
    {
        for (const TLogData& entry : m_main->ActivityLog().Store().Entries()) {
            if (entry.AMessage == text) {
                return true;
            }
        }
        return false;
    }

    // Returns once the attempt is over, whether it succeeded or not, so the caller has to check
    // the outcome. A failing QVERIFY in here leaves only this helper; the calling test carries on.
    void ConnectTo(quint16 port)
    {
        Control<QLineEdit>("Edit1")->setText(QStringLiteral("127.0.0.1"));
        Control<QSpinBox>("NumberBox20")->setValue(port);
        Control<QRadioButton>("RadioButton13")->click();
        // The click may return while the client is still connecting. The busy window is awaited
        // separately, because leaving the Connecting state does not prove that the window has
        // gone.
        QVERIFY(WaitUntil([&] { return m_tab->Client().State() != TWebSocketClient::TState::Connecting; }));
        QVERIFY(WaitUntil([&] { return BusyWindow() == nullptr; }));
    }

    // Goes through the editor and the button, so the hex check box decides how the text is read,
    // just as it does for a user.
    void Send(const QString& text)
    {
        Control<TTextEditor>("SynEdit5")->setText(text);
        Control<QPushButton>("Button32")->click();
    }

    // Counts sent and received records together, so one echoed message makes two. The list is
    // flushed on each try, as records still waiting there would not be counted.
    bool WaitForRecords(int count)
    {
        return WaitUntil([&] {
            Packets().Flush();
            return Packets().Count() >= count;
        });
    }

private slots:
    void init()
    {
        // The order matters: the window needs the prompts, and Packets() dereferences a list
        // pointer, so CreatePacketLists() has to run before the tab is built.
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        CreatePacketLists(*m_main);
        QWidget* area = m_main->WorkArea(TToolTab::WebSockets);
        m_tab = new TWebSocketTab(*m_main, m_main->StopAllRegistry(), Packets(),
                                  m_main->ConfigPanels(TToolTab::WebSockets), area);
        area->layout()->addWidget(m_tab);
        m_main->ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::WebSockets));
        m_main->show();
        // Waits until the window is really on screen, so that a test does not start clicking
        // before that.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        // As closing the window does: the packet lists go before the tabs.
        m_main->StopAll();
        // The window goes while its prompts still exist. From here until the next init(), m_tab
        // points to a deleted widget.
        m_main.reset();
        m_prompts.reset();
    }

    // The texts are compared character by character, so a changed caption or default has to be
    // changed here too. The values are those of an untouched tab, which is why this test connects
    // to nothing.
    void controlsCarryTheirNamesCaptionsAndDefaults()
    {
        auto* host = Control<QLineEdit>("Edit1");
        QCOMPARE(host->accessibleName(), QStringLiteral("Destination adress:"));
        QCOMPARE(host->placeholderText(), QStringLiteral("eg. server.site.com or localhost"));
        QVERIFY(host->text().isEmpty());
        struct TBox {
            const char* name;
            const char* caption;
            int value;
            int maximum;
        };
        for (const TBox& box : {TBox{"NumberBox20", "Destination port:", 80, 65535},
                                TBox{"NumberBox18", "Connect timeout:", 2000, 999999},
                                TBox{"NumberBox19", "Write timeout", 2000, 999999}}) {
            auto* control = Control<QSpinBox>(box.name);
            QCOMPARE(control->accessibleName(), QString::fromLatin1(box.caption));
            QCOMPARE(control->value(), box.value);
            QCOMPARE(control->maximum(), box.maximum);
        }
        QCOMPARE(Control<QLineEdit>("EditWebSocketPath")->text(), QStringLiteral("/"));
        QCOMPARE(Control<QLineEdit>("EditWebSocketPath")->accessibleName(), QStringLiteral("Path:"));
        QVERIFY(Control<QCheckBox>("CheckBox16")->isChecked());
        QCOMPARE(Control<QCheckBox>("CheckBox16")->text(), QStringLiteral("Notify peer of disconnect"));
        QVERIFY(!Control<QCheckBox>("CheckBoxHexWebSocket")->isChecked());
        QVERIFY(Control<QRadioButton>("RadioButton14")->isChecked());
        QCOMPARE(Control<QRadioButton>("RadioButton13")->text(), QStringLiteral("Connected"));
        QCOMPARE(Control<QPushButton>("Button32")->text(), QStringLiteral("Send"));
        QCOMPARE(Control<QPushButton>("Button33")->text(), QStringLiteral("Clear"));
        QCOMPARE(Control<QPushButton>("Button34")->text(), QStringLiteral("Clear logs"));
        QCOMPARE(Control<QPushButton>("Button35")->text(), QStringLiteral("Clear request list"));
        Control<TConsole>("RichEdit5");
        // The table has to show the very list that Packets() returns, with no proxy model between
        // them; otherwise the row numbers used in the other tests would not have to match what the
        // user sees.
        QCOMPARE(Control<QTableView>("ListView8")->model(), static_cast<QAbstractItemModel*>(&Packets()));
        // Every control a user works with is found by its caption.
        QList<QWidget*> controls;
        // The settings panel is searched as a root of its own, beside the tab.
        for (QWidget* root : {static_cast<QWidget*>(m_tab), m_tab->SettingsPanel()}) {
            for (QWidget* widget : root->findChildren<QWidget*>()) {
                if (qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
                    qobject_cast<QCheckBox*>(widget) != nullptr || qobject_cast<QRadioButton*>(widget) != nullptr ||
                    qobject_cast<QTableView*>(widget) != nullptr || qobject_cast<TTextEditor*>(widget) != nullptr) {
                    controls.append(widget);
                }
            }
        }
        // Keeps the loop below from passing on an empty or nearly empty list. The count is taken
        // before inner line edits are skipped, so a spin box adds two: itself and its editor.
        QVERIFY(controls.size() >= 10);
        for (QWidget* control : controls) {
            if (control->parentWidget() != nullptr && qobject_cast<QAbstractSpinBox*>(control->parentWidget())) {
                continue; // a spin box's own line edit
            }
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }
    }

    // A new tab has no destination, so the click is turned down before any connecting starts: one
    // warning, the selector back at RadioButton14, and not a single console line.
    void emptyDestinationWarnsAndTriesNothing()
    {
        Control<QRadioButton>("RadioButton13")->click();
        QCOMPARE(m_prompts->Asked().size(), 1u);
        QCOMPARE(m_prompts->Asked()[0].kind, TKind::Warning);
        QCOMPARE(m_prompts->Asked()[0].text, QStringLiteral("A destination is required!"));
        QVERIFY(Control<QRadioButton>("RadioButton14")->isChecked());
        QVERIFY(ConsoleText().isEmpty());
        QCOMPARE(m_tab->Client().State(), TWebSocketClient::TState::Disconnected);
        // The click alone already counts as use of a network tool, although nothing was tried.
        // Only the StopAll() test expects the flag to be false.
        QVERIFY(m_main->StopAllRegistry().NetworkToolsUsed());
    }

    void sendWithoutConnectionSaysNotConnected()
    {
        Send(QStringLiteral("x"));
        QCOMPARE(m_prompts->Asked().size(), 1u);
        QCOMPARE(m_prompts->Asked()[0].kind, TKind::Information);
        QCOMPARE(m_prompts->Asked()[0].text, QStringLiteral("Not connected"));
        QCOMPARE(Packets().Count(), 0);
    }

    // Follows one session from start to end. The records are numbered through it: 0 is the text
    // sent, 1 its echo, 2 the hex bytes sent, 3 their echo.
    void connectSendAndDisconnectStepByStep()
    {
        TEchoServer echo;
        // Start() gives an empty string on success; comparing with QString() puts the reason into
        // the test output when it fails.
        QCOMPARE(echo.Start(QStringLiteral("127.0.0.1")), QString());
        ConnectTo(echo.Port());
        QVERIFY(m_tab->Client().Connected());
        QVERIFY(Control<QRadioButton>("RadioButton13")->isChecked());
        // Host, port and path are locked while connected, so that they keep naming the peer in
        // use. They are enabled again after the disconnect below.
        QVERIFY(!Control<QLineEdit>("Edit1")->isEnabled());
        QVERIFY(!Control<QSpinBox>("NumberBox20")->isEnabled());
        QVERIFY(!Control<QLineEdit>("EditWebSocketPath")->isEnabled());
        QVERIFY(BusyWindow() == nullptr);

        // Typed text goes out as ASCII, "?" for the rest; lines joined by CR LF.
        Send(QStringLiteral("h\u00e9llo\nworld"));
        QVERIFY(WaitForRecords(2));
        QCOMPARE(Packets().GetRequest(0).Mode, TRequestMode::Send);
        // The 11 characters typed become 12 bytes: the accented letter turns into one "?" and the
        // line feed into CR LF. The echo has to bring back the same 12.
        QCOMPARE(Packets().GetRequest(0).Data, QByteArray("h?llo\r\nworld"));
        QCOMPARE(Packets().GetRequest(1).Mode, TRequestMode::Recieve);
        QCOMPARE(Packets().GetRequest(1).Data, QByteArray("h?llo\r\nworld"));

        // The hex box: one binary message, recorded as it is.
        Control<QCheckBox>("CheckBoxHexWebSocket")->setChecked(true);
        Send(QStringLiteral("00 ff 41"));
        QVERIFY(WaitForRecords(4));
        // The length is given because the first byte is zero; without it the literal would end
        // there and the array would be empty.
        QCOMPARE(Packets().GetRequest(3).Data, QByteArray("\x00\xff\x41", 3));
        // One hex digit is only half a byte, so an error prompt comes up. The console list below
        // has no line for it either.
        Send(QStringLiteral("0"));
        QCOMPARE(m_prompts->Asked().back().kind, TKind::Error);

        Control<QRadioButton>("RadioButton14")->click();
        // Checked straight after the click, without waiting: disconnecting must be finished when
        // the click returns.
        QCOMPARE(m_tab->Client().State(), TWebSocketClient::TState::Disconnected);
        QVERIFY(Control<QRadioButton>("RadioButton14")->isChecked());
        QVERIFY(Control<QLineEdit>("Edit1")->isEnabled());
        // 1006 does not travel over the wire; the server's library reports it when a connection
        // drops without a Close frame. That holds here although "Notify peer of disconnect" is
        // checked by default.
        QCOMPARE(echo.ClosedCode(), 1006); // no Close frame on disconnect
        QVERIFY(WaitUntil([&] { return ConsoleLines().size() >= 6; }));
        // The whole list is compared, so an extra line fails too. A text message reads "READ TEXT
        // DATA", a binary one "READ DATA", and sending leaves no line.
        QCOMPARE(ConsoleLines(), QStringList({QStringLiteral("Connecting to server..."),
                                              QStringLiteral("CONNECTED to server successfully."),
                                              QStringLiteral("READ TEXT DATA from server."),
                                              QStringLiteral("READ DATA from server."),
                                              QStringLiteral("Disconnecting from server..."),
                                              QStringLiteral("DISCONNECTED from server.")}));
    }

    void aHundredMegabyteBurstLeavesTheWindowWorking()
    {
        TEchoServer echo;
        QCOMPARE(echo.Start(QStringLiteral("127.0.0.1")), QString());
        ConnectTo(echo.Port());
        // Started before the burst is asked for, so that the whole of it falls into the measured
        // time.
        SocketTest::TPaceWatch pace;
        Send(QStringLiteral("!burst 1600 65536"));
        // 1600 messages of 65536 bytes are 104857600 bytes. The 1601st record is the command
        // itself, which was sent first.
        QVERIFY(WaitUntil([&] {
            Packets().Flush();
            return Packets().Count() >= 1601;
        }, 180000));
        QString summary;
        const bool keptPace = pace.KeptPace(summary);
        qInfo("%s", qPrintable(summary));
        QVERIFY2(keptPace, qPrintable(summary));
        // Record 0 is the command, so 1600 is the last message of the burst; it must be there in
        // full length.
        QCOMPARE(Packets().GetRequest(1600).Data, QByteArray(65536, 'b'));

        // Disconnecting in the middle of the next one returns at once.
        Send(QStringLiteral("!burst 1600 65536"));
        QVERIFY(WaitUntil([&] {
            Packets().Flush();
            // 1601 records are left from the first burst and the second command adds one, so 1700
            // means that at least 98 new messages have come in and the burst is under way.
            return Packets().Count() >= 1700;
        }, 60000));
        Control<QRadioButton>("RadioButton14")->click();
        QCOMPARE(m_tab->Client().State(), TWebSocketClient::TState::Disconnected);
        QVERIFY(Control<QLineEdit>("Edit1")->isEnabled());
    }

    // When the server ends the connection, the address fields are enabled again but the selector
    // stays where the user put it. Moving it to RadioButton14 is then just a reset, without a
    // "Disconnecting from server..." line, since there is nothing left to close.
    void serverCloseLeavesTheSelectorAtConnected()
    {
        TEchoServer echo;
        QCOMPARE(echo.Start(QStringLiteral("127.0.0.1")), QString());
        ConnectTo(echo.Port());
        Send(QStringLiteral("!close"));
        QVERIFY(WaitUntil([&] { return ConsoleLines().contains(QStringLiteral("DISCONNECTED from server.")); }));
        QVERIFY(WaitUntil([&] { return Control<QLineEdit>("Edit1")->isEnabled(); }));
        QVERIFY(Control<QRadioButton>("RadioButton13")->isChecked());
        QVERIFY(!m_tab->Client().Connected());
        // This also puts the selector back, so that the click inside the next ConnectTo() is a
        // real change and not one on a button already checked.
        Control<QRadioButton>("RadioButton14")->click();
        QVERIFY(Control<QRadioButton>("RadioButton14")->isChecked());
        QVERIFY(!ConsoleLines().contains(QStringLiteral("Disconnecting from server...")));
        // And again, after the server's close.
        ConnectTo(echo.Port());
        QVERIFY(m_tab->Client().Connected());
    }

    void failedConnectGoesBackToDisconnected()
    {
        // The holder is a temporary that is destroyed at the end of this statement, so the port
        // was free a moment ago and nothing should be listening on it when ConnectTo() tries it.
        const quint16 closedPort = SocketTest::TPortHolder().Port(); // held, then given back
        ConnectTo(closedPort);
        QVERIFY(Control<QRadioButton>("RadioButton14")->isChecked());
        QVERIFY(Control<QLineEdit>("Edit1")->isEnabled());
        // Taken from the system instead of being written out, so the comparison follows the
        // wording of the machine. The same text is expected twice: behind a longer prefix in the
        // activity log and after "ERROR " in the console.
        const QString error = qt_error_string(ECONNREFUSED);
        QVERIFY(HasLog(QStringLiteral("Could not connect to server. Error: ") + error));
        QVERIFY(WaitUntil([&] { return ConsoleLines().size() >= 2; }));
        QCOMPARE(ConsoleLines(), QStringList({QStringLiteral("Connecting to server..."), QStringLiteral("ERROR ") + error}));
    }

    // Ends as a click on RadioButton14 does, though no control of the tab is touched, and clears
    // the network tools flag as well. cleanup() calls StopAll() again afterwards, so a second stop
    // with nothing running has to work too.
    void stopAllDisconnectsAndResetsTheSelector()
    {
        TEchoServer echo;
        QCOMPARE(echo.Start(QStringLiteral("127.0.0.1")), QString());
        ConnectTo(echo.Port());
        QVERIFY(m_tab->Client().Connected());
        m_main->StopAll();
        QCOMPARE(m_tab->Client().State(), TWebSocketClient::TState::Disconnected);
        QVERIFY(Control<QRadioButton>("RadioButton14")->isChecked());
        QVERIFY(!m_main->StopAllRegistry().NetworkToolsUsed());
        QCOMPARE(echo.ClosedCode(), 1006);
    }

    void controlsSaveLoadAndReset()
    {
        // Each value differs from the tab's default, so a field that LoadControls() or
        // SaveControls() leaves out shows up as a mismatch. 999999 is the largest timeout the box
        // accepts.
        TWebSocketControls controls;
        controls.Host = QStringLiteral("example.test");
        controls.Port = 8080;
        controls.ConnectTimeout = 100;
        controls.WriteTimeout = 999999;
        controls.NotifyPeer = false;
        // The CR LF has to survive the way through the editor and back.
        controls.Send.Text = QStringLiteral("line one\r\nline two");
        controls.Path = QStringLiteral("/chat");
        controls.Send.Hex = true;
        m_tab->LoadControls(controls);
        const TWebSocketControls saved = m_tab->SaveControls();
        QCOMPARE(saved.Host, controls.Host);
        QCOMPARE(saved.Port, controls.Port);
        QCOMPARE(saved.ConnectTimeout, controls.ConnectTimeout);
        QCOMPARE(saved.WriteTimeout, controls.WriteTimeout);
        QCOMPARE(saved.NotifyPeer, controls.NotifyPeer);
        QCOMPARE(saved.Send.Text, controls.Send.Text);
        QCOMPARE(saved.Path, controls.Path);
        QCOMPARE(saved.Send.Hex, controls.Send.Hex);
        // Loading also hands the settings to the client at once, without a connection being made.
        QCOMPARE(m_tab->Client().Target().Host, controls.Host);
        QCOMPARE(m_tab->Client().Target().Port, 8080);
        QCOMPARE(m_tab->Client().Target().Path, controls.Path);
        QCOMPARE(m_tab->Client().ConnectTimeout(), 100);
        QCOMPARE(m_tab->Client().WriteTimeout(), 999999);

        // Puts something into the packet list and the console first, so that the reset has
        // something to clear in both.
        Packets().Recieve(QByteArray("x"));
        m_tab->WriteLog(QStringLiteral("T"), 0xFF000000, QStringLiteral("line"));
        m_tab->ResetControls();
        const TWebSocketControls reset = m_tab->SaveControls();
        QCOMPARE(reset.Host, QString());
        QCOMPARE(reset.Port, 80);
        QCOMPARE(reset.ConnectTimeout, 2000);
        QCOMPARE(reset.WriteTimeout, 2000);
        QVERIFY(reset.NotifyPeer);
        QCOMPARE(reset.Path, QStringLiteral("/"));
        QVERIFY(!reset.Send.Hex);
        QVERIFY(ConsoleText().isEmpty());
        // A record that was still waiting would appear with this flush, so the count also proves
        // that the reset dropped what had not yet been shown.
        Packets().Flush();
        QCOMPARE(Packets().Count(), 0);
    }
};

// Provides main() for the class. The .moc file has to be included after it because a class with
// Q_OBJECT is defined in a .cpp file here.
LARKSPAN_QTEST_MAIN(WebSocketTabTest)
#include "WebSocketTabTest.moc"
