// The "UDP Server", "TCP Client" and "UDP Client" tabs in a real main window,
// with real peers on loopback.

#include "FindControl.h"
#include "QtTestMain.h"
#include "WaitUntil.h"

#include "shell/ScriptedPrompts.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/UIMain.h"
#include "shell/ui/shared/Console.h"
#include "sockets/RequestList.h"
#include "sockets/UdpServerConnection.h"
#include "sockets/ui/PacketLists.h"
#include "sockets/ui/TCPClientTab.h"
#include "sockets/ui/UDPClientTab.h"
#include "sockets/ui/UDPServerTab.h"

#include "platform/UdpSockets.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include <memory>

using namespace Larkspan;
using namespace SocketTest;
using TKind = TScriptedPrompts::TKind;

// Qt Test calls init before and cleanup after each test slot, so every test gets a new main window
// with three new tabs. The tab pointers do not own: the tabs belong to the window's widgets and
// are valid until m_main is reset.
class SocketTabsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;
    TUDPServerTab* m_udpServer = nullptr;
    TTCPClientTab* m_tcpClient = nullptr;
    TUDPClientTab* m_udpClient = nullptr;

    // Searches the whole window by object name. Most callers use the result at once, so a renamed
    // control ends the test there.
    template <class T>
    T* Control(const char* name) const
    {
        return LarkspanTest::FindControl<T>(m_main.get(), name);
    }

    template <class TTab>
    TTab* AddTab(TToolTab tool)
    {
        QWidget* area = m_main->WorkArea(tool);
        // The area is both parent and host of the tab, so the window deletes it. The request list
        // is dereferenced here and must exist before any tab is made.
        auto* tab = new TTab(*m_main, m_main->StopAllRegistry(), *m_main->RequestList(tool), m_main->ConfigPanels(tool), area);
        area->layout()->addWidget(tab);
        return tab;
    }

    QString ConsoleText(TConsole* console) const
    {
        // Lines may still wait to be written, so the text is complete only after a flush.
        console->Flush();
        return console->toPlainText();
    }

    // Binds to port 0, so the system picks a free port that callers ask for with LocalPort.
    // Returns null when opening or binding fails, and the error text is dropped.
    std::unique_ptr<Platform::TUdpSocket> Peer()
    {
        QString error;
        auto socket = Platform::TUdpSocket::Open(Platform::TIpFamily::IPv4, error);
        if (socket == nullptr || !socket->Bind(0, error)) {
            return nullptr;
        }
        return socket;
    }

    // The window lives in this same thread, so each short wait on the socket takes turns with its
    // events; one long blocking receive would stop a tab from answering. Gives up after 400 rounds
    // of 10 ms, about 4 seconds, and returns an empty array, which an empty datagram would look
    // like too.
    QByteArray ReceiveOn(Platform::TUdpSocket& socket, Platform::TSocketPeer* from = nullptr)
    {
        QByteArray data;
        qint64 size = 0;
        QString error;
        for (int i = 0; i < 400; ++i) {
            QCoreApplication::processEvents();
            if (socket.Receive(data, 65535, 10, size, error, from) == Platform::TUdpSocket::TReceive::Datagram) {
                return data;
            }
        }
        return {};
    }

private slots:
    void init()
    {
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        // Creates the packet lists that AddTab hands to the tabs, so it must come before them.
        CreatePacketLists(*m_main);
        m_udpServer = AddTab<TUDPServerTab>(TToolTab::UdpServer);
        m_tcpClient = AddTab<TTCPClientTab>(TToolTab::TcpClient);
        m_udpClient = AddTab<TUDPClientTab>(TToolTab::UdpClient);
        m_main->ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::UdpServer));
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        // The window goes first, because it was given a plain pointer to the prompts.
        m_main.reset();
        m_prompts.reset();
    }

    void controlsCarryTheirCaptionsAndDefaults()
    {
        // What one number box must show. The accessible name has to equal the caption, so that a
        // screen reader can tell apart the boxes that have no text of their own.
        struct TBox {
            const char* name;
            const char* caption;
            int minimum;
            int maximum;
            int value;
        };
        // The two timeouts go below zero because their captions use -1 and -2 as the values that
        // switch them off.
        const TBox boxes[] = {
            {"NumberBox10", "Port:", 0, 65535, 0},
            {"NumberBox7", "Buffer size:", 1, 65535, 8192},
            {"NumberBox11", "Destination port:", 0, 65535, 0},
            {"NumberBox9", "Connect timeout:", 0, 999999, 0},
            {"NumberBox8", "Read timeout(-1 to disable reading):", -1, 999999, 1000},
            {"NumberBox14", "Destination port:", 0, 65535, 0},
            {"NumberBox13", "Recieve timeout(-2 to disable):", -2, 999999, 1000},
            {"NumberBox12", "Buffer size:", 1, 65535, 8192},
        };
        for (const TBox& box : boxes) {
            auto* spin = Control<QSpinBox>(box.name);
            // Reports a missing control by its name before the checks below dereference it.
            QVERIFY2(spin != nullptr, box.name);
            QCOMPARE(spin->accessibleName(), QString::fromLatin1(box.caption));
            QCOMPARE(spin->minimum(), box.minimum);
            QCOMPARE(spin->maximum(), box.maximum);
            QCOMPARE(spin->value(), box.value);
        }
        const std::pair<const char*, bool> checks[] = {{"CheckBox9", false}, {"CheckBox7", true}, {"CheckBox2", true},
                                                       {"CheckBox14", true}, {"CheckBox11", true}, {"CheckBox3", true}};
        for (const auto& [name, on] : checks) {
            auto* box = Control<QCheckBox>(name);
            QCOMPARE(box->accessibleName(), box->text());
            QCOMPARE(box->isChecked(), on);
        }
        for (const char* name : {"Edit4", "Edit5"}) {
            QCOMPARE(Control<QLineEdit>(name)->accessibleName(), QStringLiteral("Destination adress:"));
        }
        for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox4"}) {
            QCOMPARE(Control<QComboBox>(name)->accessibleName(), QStringLiteral("IP Version"));
            QCOMPARE(Control<QComboBox>(name)->currentText(), QStringLiteral("IPv4"));
        }
        QCOMPARE(Control<QComboBox>("ComboBox5")->accessibleName(), QStringLiteral("Default client data read action"));
        // These are the off buttons of the three tabs: nothing runs or is connected at the start.
        QVERIFY(Control<QRadioButton>("RadioButton4")->isChecked());
        QVERIFY(Control<QRadioButton>("RadioButton6")->isChecked());
        QVERIFY(Control<QRadioButton>("RadioButton12")->isChecked());
        QCOMPARE(m_udpServer->ConnectionList()->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Action"));
        // Saved and loaded again as they are.
        TUDPClientControls controls;
        controls.Host = QStringLiteral("localhost");
        controls.Port = 7;
        controls.IPVersion = 1;
        controls.ReceiveTimeout = -2;
        // Differs from the default of 8192, so the checks below can tell a loaded value from an
        // untouched one.
        controls.BufferSize = 100;
        controls.Send.Text = QStringLiteral("hi");
        m_udpClient->LoadControls(controls);
        const TUDPClientControls saved = m_udpClient->SaveControls();
        QCOMPARE(saved.Host, controls.Host);
        QCOMPARE(saved.IPVersion, 1);
        QCOMPARE(saved.ReceiveTimeout, -2);
        QCOMPARE(saved.BufferSize, 100);
        // Loading must reach the client as well as the fields, or it would go on with its old
        // buffer size.
        QCOMPARE(m_udpClient->Client().BufferSize(), 100);
        m_udpClient->ResetControls();
        QCOMPARE(m_udpClient->SaveControls().BufferSize, 8192);
    }

    void udpServerListsPeersAndMarksTheirAction()
    {
        // Chosen before the server starts, so that the peer that turns up later takes this action
        // over.
        Control<QComboBox>("ComboBox5")->setCurrentIndex(static_cast<int>(TDataAction::ReplyMirror));
        Control<QRadioButton>("RadioButton3")->click();
        QVERIFY(m_udpServer->Server().Active());
        QVERIFY(!Control<QSpinBox>("NumberBox10")->isEnabled());
        auto peer = Peer();
        QVERIFY(peer != nullptr);
        QString error;
        // The port box is still 0, so the system chose the port and the server has to be asked for
        // it. The 4 is the number of bytes in "ping".
        QCOMPARE(peer->SendTo("ping", {QStringLiteral("127.0.0.1"), m_udpServer->Server().ListeningPort(),
                                       Platform::TIpFamily::IPv4}, error),
                 4);
        // The mirror action sends the datagram back as it came.
        QCOMPARE(ReceiveOn(*peer), QByteArray("ping"));
        auto& rows = m_udpServer->Server().ConnectionList();
        // The reply may be here before the row is, so the row is waited for.
        QVERIFY(WaitUntil([&] { return rows.rowCount() == 1; }));
        QCOMPARE(rows.index(0, TUDPConnectionListModel::ColumnHost).data().toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(rows.index(0, TUDPConnectionListModel::ColumnPort).data().toString(), QString::number(peer->LocalPort()));
        QCOMPARE(rows.index(0, TUDPConnectionListModel::ColumnAction).data().toString(), QStringLiteral("mirror"));
        QCOMPARE(rows.index(0, TUDPConnectionListModel::ColumnRead).data().toString(), QStringLiteral("4.00 B"));
        QVERIFY(ConsoleText(m_udpServer->Console()).contains(QStringLiteral("[ <- ] READING  from \"127.0.0.1\"(IPv4)")));
        QVERIFY(WaitUntil([&] { return Control<QLabel>("Label44")->text() == QStringLiteral("4.00 B"); }));

        // The "Read action" submenu marks the selected peer's own action.
        m_udpServer->ConnectionList()->selectRow(0);
        // Changes the action of the selected peer only, from mirror to default. The menu is
        // prepared after it, since that is when the marks are brought up to date.
        m_udpServer->ReadActionClick(TDataAction::ReplyDefault);
        QVERIFY(m_udpServer->PrepareConnectionMenu());
        QMenu* actions = m_udpServer->ConnectionMenu()->findChild<QMenu*>(QStringLiteral("UDPReadActionMenu"));
        // Gathers every checked entry, so a mark left behind on the old action fails the test as
        // well.
        QStringList marked;
        for (QAction* entry : actions->actions()) {
            if (entry->isChecked()) {
                marked.append(entry->text());
            }
        }
        QCOMPARE(marked, QStringList({QStringLiteral("Reply default")}));

        // "Send data" to the selected peer.
        m_prompts->AnswerLines({QStringLiteral("abc")});
        m_udpServer->SendDataClick();
        // The typed line goes out with a line end added: 3 bytes become 5.
        QCOMPARE(ReceiveOn(*peer), QByteArray("abc\r\n"));

        Control<QRadioButton>("RadioButton4")->click();
        QVERIFY(!m_udpServer->Server().Active());
        QCOMPARE(rows.rowCount(), 1); // the rows stay after a stop
        m_prompts->AnswerLines({QStringLiteral("late")});
        // Forgets the earlier prompts, so that the last one asked below comes from this click.
        m_prompts->ClearAsked();
        m_udpServer->SendDataClick();
        QCOMPARE(m_prompts->Asked().back().kind, TKind::Error);
    }

    void udpMapperPanelOpensOnlyWithADestinationAndStopAllClosesIt()
    {
        auto* port = Control<QSpinBox>("NumberBox6");
        auto* host = Control<QLineEdit>("Edit3");
        auto* enabled = Control<QCheckBox>("CheckBox6");
        QCOMPARE(port->accessibleName(), QStringLiteral("Port:"));
        QCOMPARE(port->value(), 0);
        QCOMPARE(host->accessibleName(), QStringLiteral("Destination server:"));
        QCOMPARE(host->placeholderText(), QStringLiteral("eg. server.site.com or localhost"));
        QCOMPARE(enabled->accessibleName(), QStringLiteral("Enabled"));
        QVERIFY(!enabled->isChecked());
        QVERIFY(Control<QCheckBox>("CheckBox5")->isChecked());

        m_prompts->ClearAsked();
        enabled->click();
        // A failed opening must take the tick back, or the panel would claim to be enabled while
        // nothing is open.
        QVERIFY(!enabled->isChecked());
        QCOMPARE(m_prompts->Asked().size(), 1u);
        QCOMPARE(m_prompts->Asked()[0].text, QStringLiteral("A destination is required!"));
        // A numeric IPv6 address never resolves for the IPv4 socket.
        host->setText(QStringLiteral("::1"));
        enabled->click();
        QVERIFY(!enabled->isChecked());
        // Asked() is not cleared between the tries: one message for the empty destination and one
        // more for the address that does not resolve.
        QCOMPARE(m_prompts->Asked().size(), 2u);
        QCOMPARE(m_prompts->Asked()[1].kind, TKind::Error);

        auto peer = Peer();
        QVERIFY(peer != nullptr);
        host->setText(QStringLiteral("127.0.0.1"));
        port->setValue(peer->LocalPort());
        enabled->click();
        QVERIFY(enabled->isChecked());
        // Host and port are locked while the mapper is open and come free again when it closes.
        QVERIFY(!host->isEnabled());
        QVERIFY(!port->isEnabled());
        // An open mapper must be known to the registry, through which StopAll reaches it.
        QVERIFY(m_main->StopAllRegistry().NetworkToolsUsed());
        m_main->StopAll();
        QVERIFY(!enabled->isChecked());
        QVERIFY(host->isEnabled());
        // Kept with the project, and cleared with it.
        Control<QCheckBox>("CheckBox5")->setChecked(false);
        // Saved after the stop: closing the mapper must not empty the fields.
        const TUDPServerControls saved = m_udpServer->SaveControls();
        QCOMPARE(saved.MapperHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(saved.MapperPort, static_cast<int>(peer->LocalPort()));
        // The box starts ticked, so an unticked state proves that the setting itself was saved.
        QVERIFY(!saved.MapperNewConnections);
        m_udpServer->ResetControls();
        QCOMPARE(host->text(), QString());
        QCOMPARE(port->value(), 0);
        QVERIFY(Control<QCheckBox>("CheckBox5")->isChecked());
        m_udpServer->LoadControls(saved);
        QCOMPARE(host->text(), QStringLiteral("127.0.0.1"));
    }

    void clientsNeedADestinationAndAConnection()
    {
        m_prompts->ClearAsked();
        Control<QRadioButton>("RadioButton5")->click();
        // The click asks for a connection, but with no destination the choice has to fall back to
        // the off button.
        QVERIFY(Control<QRadioButton>("RadioButton6")->isChecked());
        QCOMPARE(m_prompts->Asked().size(), 1u);
        QCOMPARE(m_prompts->Asked()[0].kind, TKind::Warning);
        QCOMPARE(m_prompts->Asked()[0].text, QStringLiteral("A destination is required!"));
        m_tcpClient->SendClick();
        m_udpClient->SendClick();
        // The warning from the connect attempt plus one message from each of the two send clicks
        // makes three.
        QCOMPARE(m_prompts->Asked().size(), 3u);
        QCOMPARE(m_prompts->Asked()[1].kind, TKind::Information);
        QCOMPARE(m_prompts->Asked()[1].text, QStringLiteral("Not connected"));
        QCOMPARE(m_prompts->Asked()[2].text, QStringLiteral("Not connected"));
        // A send that was turned down must leave no record.
        QCOMPARE(m_main->RequestList(TToolTab::TcpClient)->Count(), 0);
    }

    void udpClientSendsTypedLinesAndStopAllClosesIt()
    {
        auto peer = Peer();
        QVERIFY(peer != nullptr);
        Control<QLineEdit>("Edit5")->setText(QStringLiteral("127.0.0.1"));
        Control<QSpinBox>("NumberBox14")->setValue(peer->LocalPort());
        Control<QSpinBox>("NumberBox13")->setValue(0); // waits without limit; StopAll must still end it
        Control<QRadioButton>("RadioButton7")->click();
        QVERIFY(m_udpClient->Client().IsOpen());
        QVERIFY(!Control<QLineEdit>("Edit5")->isEnabled());
        QVERIFY(ConsoleText(m_udpClient->Console()).contains(QStringLiteral("CONNECTED to server successfully.")));
        Control<TTextEditor>("SynEdit3")->setText(QStringLiteral("a\nb"));
        m_udpClient->SendClick();
        Platform::TSocketPeer from;
        // The editor's "\n" goes out as "\r\n", and no line end is added after the last line, so 4
        // bytes arrive. The sender's address is kept for the reply.
        QCOMPARE(ReceiveOn(*peer, &from), QByteArray("a\r\nb"));
        QString error;
        QCOMPARE(peer->SendTo("back", from, error), 4);
        TRequestList& packets = *m_main->RequestList(TToolTab::UdpClient);
        // Record 0 is the send and record 1 the reply. The flush is inside the condition because
        // the reply may be appended at any moment during the wait.
        QVERIFY(WaitUntil([&] {
            packets.Flush();
            return packets.Count() == 2;
        }));
        QCOMPARE(packets.GetRequest(1).Data, QByteArray("back"));
        // Waited for on its own, as the console line may come later than the record.
        QVERIFY(WaitUntil([&] { return ConsoleText(m_udpClient->Console()).contains(QStringLiteral("READ DATA from server.")); }));

        m_main->StopAll();
        QVERIFY(!m_udpClient->Client().IsOpen());
        // Checked without a wait: StopAll has to wake the endless receive and see the reader end
        // before it returns.
        QVERIFY(!m_udpClient->Client().ReaderRunning());
        // The buttons must follow a stop that did not come from the tab itself.
        QVERIFY(Control<QRadioButton>("RadioButton12")->isChecked());
        QVERIFY(ConsoleText(m_udpClient->Console()).contains(QStringLiteral("DISCONNECTED from server.")));
    }
};

// The .moc file is included after this because a class with Q_OBJECT that is defined in a source
// file needs its generated code in the same unit.
LARKSPAN_QTEST_MAIN(SocketTabsTest)
#include "SocketTabsTest.moc"
