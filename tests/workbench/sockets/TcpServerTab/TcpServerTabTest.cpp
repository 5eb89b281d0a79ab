// The "TCP Server" tab in a real main window, with real clients on loopback.

#include "FindControl.h"
#include "Peers.h"
#include "QtTestMain.h"
#include "TestClient.h"
#include "PaceWatch.h"
#include "WaitUntil.h"

#include "shell/ScriptedPrompts.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/UIMain.h"
#include "shell/ui/shared/Console.h"
#include "sockets/ui/PacketListView.h"
#include "sockets/ui/PacketLists.h"
#include "sockets/RequestList.h"
#include "sockets/TcpConnectionListModel.h"
#include "sockets/TcpServerConnection.h"
#include "sockets/ui/TCPServerTab.h"
#include "sockets/ui/UIAwaitConnect.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <thread>

using namespace Larkspan;
using namespace SocketTest;
using TKind = TScriptedPrompts::TKind;

// Drives the tab through its widgets, as a user would, and checks the results at both ends: rows,
// console, labels and server state on one side, bytes received by loopback clients on the other.
// init() builds a fresh main window with the tab for every test and cleanup() tears it down, so no
// state carries over. Modal questions go to scripted prompts, whose answers must be queued before
// the click that asks. Clients need the server online first, and since it works in the background,
// models and console are flushed before they are read.
class TcpServerTabTest : public QObject {
    Q_OBJECT

private:
    // Outlives the window, which is given a plain pointer to it.
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;
    // Owned by the work area it is parented to, not by this class; init() sets it anew for each
    // test.
    TTCPServerTab* m_tab = nullptr;

    template <class T>
    T* Control(const char* name) const
    {
        return LarkspanTest::FindControl<T>(m_main.get(), name);
    }

    TTCPConnectionListModel& Rows() const { return m_tab->Server().ConnectionList(); }

    // Flushes first, because lines may still be waiting to be put into the widget.
    QString ConsoleText() const
    {
        m_tab->Console()->Flush();
        return m_tab->Console()->toPlainText();
    }

    // The port box is 0 unless a test sets it, so the system picks a free port and clients must
    // ask ListeningPort() for it.
    void GoOnline()
    {
        Control<QRadioButton>("RadioButton1")->click();
        QVERIFY(m_tab->Server().Active());
    }

    // Connects and waits for the row to show the connection as connected.
    std::shared_ptr<TTCPServerConnection> Connect(TTestClient& client, const QString& host = QStringLiteral("127.0.0.1"))
    {
        // The new row is expected at the index equal to the old count, so only one client may be
        // connecting at a time.
        const int before = Rows().Count();
        if (!client.Connect(host, m_tab->Server().ListeningPort())) {
            return nullptr;
        }
        if (!WaitUntil([&] {
                Rows().Flush();
                // The count is checked first, as Record(before) has no row to look at until then.
                // Any failure gives null, which the callers verify.
                return Rows().Count() == before + 1 && Rows().Record(before)->Status() == TConnectionStatus::Connected;
            })) {
            return nullptr;
        }
        return Rows().Record(before);
    }

    void SelectRow(int row) { m_tab->ConnectionList()->selectRow(row); }

    // Searches depth first and returns the first action with exactly this text, or null. An
    // entry's own text is compared before its submenu is entered, so a submenu's title can be
    // found too.
    QAction* MenuEntry(QMenu* menu, const QString& text) const
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
            if (action->menu() != nullptr) {
                if (QAction* inner = MenuEntry(action->menu(), text)) {
                    return inner;
                }
            }
        }
        return nullptr;
    }

    QString Cell(int row, int column) const { return Rows().index(row, column).data().toString(); }

private slots:
    void init()
    {
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        // Comes before the tab, which takes the tool's request list by reference and dereferences
        // the pointer right below.
        CreatePacketLists(*m_main);
        QWidget* area = m_main->WorkArea(TToolTab::TcpServer);
        m_tab = new TTCPServerTab(*m_main, m_main->StopAllRegistry(), *m_main->RequestList(TToolTab::TcpServer),
                                  m_main->ConfigPanels(TToolTab::TcpServer), area);
        area->layout()->addWidget(m_tab);
        m_main->ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::TcpServer));
        m_main->show();
        // Some tests grab pixels and check visibility, so the window has to be really shown first.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        // The window goes first, as it still holds the pointer to the prompts.
        m_main.reset();
        m_prompts.reset();
    }

    void mapperPanelConnectsReportsAndStopAllTurnsItOff()
    {
        auto* port = LarkspanTest::FindControl<QSpinBox>(m_main.get(), "NumberBox5");
        auto* host = LarkspanTest::FindControl<QLineEdit>(m_main.get(), "Edit2");
        auto* enabled = LarkspanTest::FindControl<QCheckBox>(m_main.get(), "CheckBox4");
        QCOMPARE(port->accessibleName(), QStringLiteral("Port:"));
        QCOMPARE(host->accessibleName(), QStringLiteral("Destination server:"));
        QCOMPARE(host->placeholderText(), QStringLiteral("eg. server.site.com or localhost"));
        QCOMPARE(enabled->accessibleName(), QStringLiteral("Enabled"));
        QVERIFY(!enabled->isChecked());

        m_prompts->ClearAsked();
        // With no destination the click asks for one, and the box must not stay ticked.
        enabled->click();
        QVERIFY(!enabled->isChecked());
        QCOMPARE(m_prompts->Asked().size(), 1u);
        QCOMPARE(m_prompts->Asked()[0].text, QStringLiteral("A destination is required!"));

        host->setText(QStringLiteral("127.0.0.1"));
        // A port with no listener, so the connection is refused and the box falls back to off.
        port->setValue(FreePort(false, false));
        enabled->click();
        QVERIFY(!enabled->isChecked());
        QVERIFY(ConsoleText().contains(QStringLiteral("Could not connect to \"127.0.0.1\"\". E: \"")));

        // Holds a listening port for as long as it is in scope, which gives the mapper something
        // to connect to.
        TPortHolder destination;
        port->setValue(destination.Port());
        enabled->click();
        QVERIFY(enabled->isChecked());
        // The destination is locked while the mapper is connected and can be edited again after
        // the stop.
        QVERIFY(!host->isEnabled());
        QVERIFY(ConsoleText().contains(QStringLiteral("Connected to port mapper with host \"127.0.0.1\"")));
        m_main->StopAll();
        QVERIFY(!enabled->isChecked());
        QVERIFY(host->isEnabled());
        QVERIFY(ConsoleText().contains(QStringLiteral("Disconnected from port mapper with host \"127.0.0.1\"")));
        // Disconnecting leaves the entered destination in place, so it can still be saved; only
        // ResetControls() empties it.
        const TTCPServerControls saved = m_tab->SaveControls();
        QCOMPARE(saved.MapperHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(saved.MapperPort, static_cast<int>(destination.Port()));
        m_tab->ResetControls();
        QCOMPARE(host->text(), QString());
        QCOMPARE(port->value(), 0);
    }

    // The mapper's data has to reach the client in full while the window stays responsive. The
    // order matters: client connected, destination listening, reader running, and only then the
    // mapper switched on, because the burst starts with its connection.
    void aHundredMegabyteBurstFromTheMapperDestinationLeavesTheWindowWorking()
    {
        constexpr qsizetype Burst = qsizetype(100) << 20;
        GoOnline();
        TTestClient client;
        QVERIFY(Connect(client) != nullptr);
        // The destination sends a burst to each connection as soon as it comes.
        const quint16 port = FreePort(false, false);
        TPeerProcess source(QStringLiteral("/usr/bin/socat"),
                            {QStringLiteral("-U"), QStringLiteral("TCP4-LISTEN:%1,reuseaddr,fork,bind=127.0.0.1").arg(port),
                             QStringLiteral("SYSTEM:head -c %1 /dev/zero").arg(Burst)});
        QVERIFY(source.Started());
        // A started process is not yet a listening one, so the port is waited for.
        QVERIFY(TPeerProcess::WaitListening(QStringLiteral("127.0.0.1"), port));
        std::atomic<qsizetype> forwarded{0};
        std::thread reader([&] {
            qsizetype got = 0;
            while (got < Burst) {
                // Asks for no more than is missing, in parts of at most 1 MB, so that the last
                // call does not wait for bytes that never come.
                const QByteArray part = client.Receive(std::min<qsizetype>(Burst - got, 1 << 20));
                if (part.isEmpty()) {
                    // An empty part means the data has stopped. The thread ends, forwarded stays
                    // short, and the comparison after the join reports it.
                    return;
                }
                got += part.size();
                forwarded = got;
            }
        });
        SocketTest::TPaceWatch pace;
        LarkspanTest::FindControl<QLineEdit>(m_main.get(), "Edit2")->setText(QStringLiteral("127.0.0.1"));
        LarkspanTest::FindControl<QSpinBox>(m_main.get(), "NumberBox5")->setValue(port);
        LarkspanTest::FindControl<QCheckBox>(m_main.get(), "CheckBox4")->click();
        // Every byte reaches the client, and the window keeps its pace meanwhile.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000 && forwarded < Burst) {
            // The condition never holds, so this is a plain wait of 20 ms between two looks at the
            // counter.
            WaitUntil([] { return false; }, 20);
        }
        QString summary;
        // Read before the join: joining blocks the window's own thread, and that pause would count
        // against its pace.
        const bool keptPace = pace.KeptPace(summary);
        reader.join();
        QCOMPARE(forwarded.load(), Burst);
        // Printed on success too, so that the measured pace can be followed from run to run.
        qInfo("%s", qPrintable(summary));
        QVERIFY2(keptPace, qPrintable(summary));
        // The destination closed after its burst: the mapper turns off.
        QVERIFY(WaitUntil([&] { return !LarkspanTest::FindControl<QCheckBox>(m_main.get(), "CheckBox4")->isChecked(); }));
    }

    void controlsCarryTheirNamesAndDefaults()
    {
        // The caption is checked as the accessible name of the box, which is what a screen reader
        // announces.
        struct TBox {
            const char* name;
            const char* caption;
            int minimum;
            int value;
        };
        const TBox boxes[] = {{"NumberBox1", "Port:", 0, 0},
                              {"NumberBox2", "Maximum connection count:", 15, 25},
                              {"NumberBox3", "Terminate wait time(ms):", 15, 5000},
                              {"NumberBox4", "Listen queue", 15, 15}};
        for (const TBox& box : boxes) {
            auto* spin = Control<QSpinBox>(box.name);
            QCOMPARE(spin->accessibleName(), QString::fromLatin1(box.caption));
            // A box silently clamps a value outside its range, so the minimum matters to anyone
            // setting one from code: 15 for all but the port.
            QCOMPARE(spin->minimum(), box.minimum);
            QCOMPARE(spin->maximum(), 65535);
            QCOMPARE(spin->value(), box.value);
        }
        auto* actions = Control<QComboBox>("ComboBox3");
        // The index in this box selects the default action, so the order of the entries counts as
        // well as their number. Other tests pick 2 and 3 by index.
        QCOMPARE(actions->count(), 6);
        QCOMPARE(actions->currentText(), QStringLiteral("Ignore"));
        QCOMPARE(actions->itemText(3), QStringLiteral("Reply mirrored data"));
        QVERIFY(Control<QCheckBox>("CheckBox1")->isChecked());
        QVERIFY(Control<QRadioButton>("RadioButton2")->isChecked());
        QCOMPARE(Control<QLabel>("Label30")->text(), QStringLiteral("0"));
        QCOMPARE(Control<QLabel>("Label33")->text(), QStringLiteral("0"));
        QCOMPARE(Control<QPushButton>("Button4")->text(), QStringLiteral("Clear logs"));
        QCOMPARE(Control<QPushButton>("Button10")->text(), QStringLiteral("Edit default reply"));
        QCOMPARE(Control<QPushButton>("Button12")->text(), QStringLiteral("Clear request list"));
        QCOMPARE(Control<QPushButton>("Button14")->text(), QStringLiteral("Send to all"));
        QCOMPARE(Control<QPushButton>("Button15")->text(), QStringLiteral("Clear"));
        QVERIFY(!Control<QCheckBox>("CheckBoxHexSend")->isChecked());
        QVERIFY(!Control<QCheckBox>("CheckBoxHexReply")->isChecked());
        Control<QTableView>("ListView4");
        Control<TConsole>("RichEdit1");

        auto* list = Control<QTableView>("ListView1");
        const QStringList headers = {"Connected date", "Status", "Server name", "Port", "IP Ver", "Bytes sent", "Bytes read", "Action"};
        // -1 marks the column whose width is not fixed; the loop skips its check.
        const int widths[] = {100, 75, -1, 50, 45, 75, 75, 100};
        for (int i = 0; i < headers.size(); ++i) {
            QCOMPARE(list->model()->headerData(i, Qt::Horizontal).toString(), headers[i]);
            if (widths[i] > 0) {
                QCOMPARE(list->horizontalHeader()->sectionSize(i), widths[i]);
            }
        }
        auto* menu = Control<QMenu>("TCP_EditItem");
        for (const char* entry : {"Disconnect", "Send data...", "Await and reply...", "Read action", "Ignore", "Log",
                                  "Reply", "Reply mirror", "Reply default", "Redirect mapper"}) {
            // The entry is passed as the message, so a failure names the one that is missing.
            // MenuEntry() also looks into submenus.
            QVERIFY2(MenuEntry(menu, QString::fromLatin1(entry)) != nullptr, entry);
        }
        auto* pages = Control<QTabWidget>("TCPServerPages");
        QCOMPARE(pages->tabText(0), QStringLiteral("Connection list"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Request list"));
        QCOMPARE(pages->tabText(2), QStringLiteral("Send packet to all"));
    }

    void onlineMirrorRowsConsoleTotalsAndOffline()
    {
        // Index 3 is "Reply mirrored data", chosen before going online so that both clients get
        // it.
        Control<QComboBox>("ComboBox3")->setCurrentIndex(3);
        GoOnline();
        QVERIFY(!Control<QSpinBox>("NumberBox1")->isEnabled());
        QVERIFY(Control<QRadioButton>("RadioButton1")->isChecked());
        const quint16 port = m_tab->Server().ListeningPort();
        QVERIFY(Control<QLabel>("ListeningPortLabel")->text().contains(QString::number(port)));
        // Starting turns the plain "0" of a fresh tab into a formatted size.
        QCOMPARE(Control<QLabel>("Label30")->text(), QStringLiteral("0.00 B"));

        TTestClient first;
        TTestClient second;
        auto record = Connect(first);
        QVERIFY(record != nullptr);
        // Over IPv6 on the same port, so that one list shows both versions.
        QVERIFY(Connect(second, QStringLiteral("::1")) != nullptr);
        QVERIFY(first.Send("ping"));
        QCOMPARE(first.Receive(4), QByteArray("ping"));
        // The echo can arrive before the server has counted it, so the test waits for the cell.
        // The other byte counts are read after that.
        QVERIFY(WaitUntil([&] {
            Rows().Flush();
            return Cell(0, TTCPConnectionListModel::ColumnSent) == QStringLiteral("4.00 B");
        }));
        QCOMPARE(Cell(0, TTCPConnectionListModel::ColumnStatus), QStringLiteral("Connected"));
        // Colours are 0xAARRGGBB: opaque, then 22 8B 22, the same green the pixel check below
        // expects.
        QCOMPARE(Rows().index(0, TTCPConnectionListModel::ColumnStatus).data(TTCPConnectionListModel::BoxColourRole).toUInt(), 0xFF228B22u);
        QCOMPARE(Cell(0, TTCPConnectionListModel::ColumnHost), QStringLiteral("127.0.0.1"));
        QCOMPARE(Cell(0, TTCPConnectionListModel::ColumnPort), QString::number(first.LocalPort()));
        QCOMPARE(Cell(0, TTCPConnectionListModel::ColumnIpVersion), QStringLiteral("IPv4"));
        QCOMPARE(Cell(1, TTCPConnectionListModel::ColumnIpVersion), QStringLiteral("IPv6"));
        // The second client sent nothing, so traffic of the first must not show in its row.
        QCOMPARE(Cell(1, TTCPConnectionListModel::ColumnSent), QStringLiteral("0.00 B"));
        QCOMPARE(Cell(0, TTCPConnectionListModel::ColumnRead), QStringLiteral("4.00 B"));
        QCOMPARE(Cell(0, TTCPConnectionListModel::ColumnAction), QStringLiteral("mirror"));
        QCOMPARE(Rows().index(0, TTCPConnectionListModel::ColumnAction).data(TTCPConnectionListModel::BoxTextColourRole).toUInt(), 0xFF000000u);
        QCOMPARE(Control<QLabel>("Label30")->text(), QStringLiteral("4.00 B"));
        QCOMPARE(Control<QLabel>("Label33")->text(), QStringLiteral("4.00 B"));
        m_tab->PacketList()->Requests().Flush();
        // One row for the "ping" received and one for its echo.
        QCOMPARE(m_tab->PacketList()->Requests().Count(), 2);

        // The boxed cells are drawn in their colours, edge to edge.
        auto* list = Control<QTableView>("ListView1");
        list->viewport()->repaint();
        const QImage shot = list->viewport()->grab().toImage();
        const auto cellColour = [&](int row, int column) {
            const QRect cell = list->visualRect(Rows().index(row, column));
            // Two pixels in from the corner: close enough to prove that the box fills the cell,
            // and away from the text in the middle.
            return QColor(shot.pixel(cell.left() + 2, cell.top() + 2));
        };
        QCOMPARE(cellColour(0, TTCPConnectionListModel::ColumnStatus), QColor(0x22, 0x8B, 0x22));
        QCOMPARE(cellColour(0, TTCPConnectionListModel::ColumnAction), QColor(0x00, 0xFF, 0xFF));

        // Empties the request list only; the connection rows are still counted after the stop.
        Control<QPushButton>("Button12")->click();
        QCOMPARE(m_tab->PacketList()->Requests().Count(), 0);

        const QString console = ConsoleText();
        // The line shows the port as configured, 0, not the one the system picked.
        QVERIFY(console.contains(QStringLiteral("] Starting server on port 0...")));
        QVERIFY(console.contains(QStringLiteral("INCOMING CONNECTION  from \"127.0.0.1\"(IPv4) on port %1").arg(first.LocalPort())));
        QVERIFY(console.contains(QStringLiteral("CONNECTION ESTABLISHED  from \"::1\"(IPv6)")));
        QVERIFY(console.contains(QStringLiteral("[ <- ] READING  from \"127.0.0.1\"")));
        QVERIFY(console.contains(QStringLiteral("REPLY Replied with mirror of 4B.")));

        // Going offline has to undo what going online did: the port can be edited again and the
        // label with the listening port is empty.
        Control<QRadioButton>("RadioButton2")->click();
        QVERIFY(!m_tab->Server().Active());
        QVERIFY(Control<QRadioButton>("RadioButton2")->isChecked());
        QVERIFY(Control<QSpinBox>("NumberBox1")->isEnabled());
        QVERIFY(Control<QLabel>("ListeningPortLabel")->text().isEmpty());
        Rows().Flush();
        QCOMPARE(Rows().Count(), 2); // rows stay until the next start
        QCOMPARE(Cell(0, TTCPConnectionListModel::ColumnStatus), QStringLiteral("Disconnected"));
        QVERIFY(ConsoleText().contains(QStringLiteral("Stopping server...")));
        // Still set after a normal stop by the radio button; the Stop all test expects it cleared.
        QVERIFY(m_main->StopAllRegistry().NetworkToolsUsed());
    }

    // Walks one connection through its whole menu. PrepareConnectionMenu() brings checks and
    // enabled entries up to date with the selected row, so it is called again after every change
    // before the menu is inspected.
    void connectionMenuSendsChangesActionsAndDisconnects()
    {
        GoOnline();
        TTestClient client;
        auto record = Connect(client);
        QVERIFY(record != nullptr);
        QVERIFY(!m_tab->PrepareConnectionMenu()); // nothing selected
        SelectRow(0);
        QVERIFY(m_tab->PrepareConnectionMenu());
        auto* menu = m_tab->ConnectionMenu();
        QVERIFY(MenuEntry(menu, QStringLiteral("Disconnect"))->isEnabled());
        QVERIFY(MenuEntry(menu, QStringLiteral("Send data..."))->isEnabled());
        QVERIFY(MenuEntry(menu, QStringLiteral("Ignore"))->isChecked());

        MenuEntry(menu, QStringLiteral("Reply default"))->trigger();
        QCOMPARE(record->Action(), TDataAction::ReplyDefault);
        // The cell follows at once, without a flush, since the change was made from the window
        // itself.
        QCOMPARE(Cell(0, TTCPConnectionListModel::ColumnAction), QStringLiteral("reply default"));
        QVERIFY(m_tab->PrepareConnectionMenu());
        QVERIFY(MenuEntry(menu, QStringLiteral("Reply default"))->isChecked());
        QVERIFY(!MenuEntry(menu, QStringLiteral("Ignore"))->isChecked());

        // "Send data...": every line ends with CR LF.
        m_prompts->AnswerLines({QStringLiteral("abc")});
        MenuEntry(menu, QStringLiteral("Send data..."))->trigger();
        QCOMPARE(client.Receive(5), QByteArray("abc\r\n"));
        // As hex: pairs of digits, breaks ignored.
        Control<QCheckBox>("CheckBoxHexSend")->setChecked(true);
        // Two lines give one run of bytes: 00, 41 and FF, with no CR LF added in hex mode.
        m_prompts->AnswerLines({QStringLiteral("00 41"), QStringLiteral("ff")});
        MenuEntry(menu, QStringLiteral("Send data..."))->trigger();
        // The length is explicit because the first byte is zero, which would otherwise end the
        // literal. With the 5 bytes of "abc" and CR LF, 8 bytes have now been sent.
        QCOMPARE(client.Receive(3), QByteArray("\0A\xff", 3));
        // Bad hex: a message, nothing sent.
        m_prompts->AnswerLines({QStringLiteral("4")});
        // Cleared so that just this attempt is counted.
        m_prompts->ClearAsked();
        MenuEntry(menu, QStringLiteral("Send data..."))->trigger();
        // Two prompts: the data editor first, then the error about its content.
        QCOMPARE(m_prompts->Asked().size(), 2u);
        QCOMPARE(m_prompts->Asked()[1].kind, TKind::Error);
        QVERIFY(m_prompts->Asked()[1].text.contains(QStringLiteral("odd number of digits")));
        // Counted once the sender thread's write went through.
        QTRY_COMPARE(record->BytesSent(), 8u);

        // "Send to all" takes the page's text, lines joined by CR LF without a final one.
        Control<QCheckBox>("CheckBoxHexSend")->setChecked(false);
        // Connected after the earlier sends, so the next bytes it gets can only come from "Send to
        // all".
        TTestClient second;
        QVERIFY(Connect(second) != nullptr);
        Control<TTextEditor>("SynEdit2")->setText(QStringLiteral("x\ny"));
        Control<QPushButton>("Button14")->click();
        QCOMPARE(client.Receive(4), QByteArray("x\r\ny"));
        QCOMPARE(second.Receive(4), QByteArray("x\r\ny"));

        // "Disconnect": the worker writes the line, the menu then disables.
        SelectRow(0);
        MenuEntry(menu, QStringLiteral("Disconnect"))->trigger();
        // The click only asks for the disconnect; the worker carries it out, so status and console
        // line are waited for.
        QVERIFY(WaitUntil([&] { return record->Status() == TConnectionStatus::Disconnected; }));
        QVERIFY(WaitUntil([&] { return ConsoleText().contains(QStringLiteral("DISCONNECTED  from")); }));
        QVERIFY(m_tab->PrepareConnectionMenu());
        QVERIFY(!MenuEntry(menu, QStringLiteral("Disconnect"))->isEnabled());
        QVERIFY(!MenuEntry(menu, QStringLiteral("Send data..."))->isEnabled());
        // Stays enabled although the connection has ended, unlike the two entries above.
        QVERIFY(MenuEntry(menu, QStringLiteral("Await and reply..."))->isEnabled());
    }

    void awaitAndReplyAnswersTheNextPacketOrIsCancelled()
    {
        GoOnline();
        TTestClient client;
        auto record = Connect(client);
        QVERIFY(record != nullptr);
        SelectRow(0);
        // Set to something other than the default Ignore, so that the checks below show the
        // previous action coming back and not just the default.
        record->SetAction(TDataAction::Log);

        m_prompts->AnswerLines({QStringLiteral("ready")});
        // Asks for the reply data first and then opens the dialog without blocking, so the test
        // goes on while the dialog waits.
        m_tab->AwaitAndReplyClick();
        QVERIFY(m_tab->AwaitDialog() != nullptr);
        QVERIFY(m_tab->AwaitDialog()->isVisible());
        QCOMPARE(m_tab->AwaitDialog()->windowTitle(), QStringLiteral("Awaiting network connection"));
        QCOMPARE(record->Action(), TDataAction::ReplyAwait);
        // While a reply is awaited the action column has no text.
        QVERIFY(Cell(0, TTCPConnectionListModel::ColumnAction).isEmpty());
        QVERIFY(client.Send("go"));
        // The packet closes the dialog without a click. It also sends the prepared reply and puts
        // the former action back.
        QVERIFY(WaitUntil([&] { return m_tab->AwaitDialog() == nullptr; }));
        QCOMPARE(client.Receive(7), QByteArray("ready\r\n"));
        QCOMPARE(record->Action(), TDataAction::Log);
        // The prepared data is kept after it was used; the cancel below clears it.
        QCOMPARE(m_tab->AwaitReplyData(), QByteArray("ready\r\n"));

        m_prompts->AnswerLines({QStringLiteral("never")});
        m_tab->AwaitAndReplyClick();
        QVERIFY(m_tab->AwaitDialog() != nullptr);
        // No packet came, so nothing is sent and the action returns to Log.
        m_tab->AwaitDialog()->CancelButton()->click();
        QVERIFY(WaitUntil([&] { return m_tab->AwaitDialog() == nullptr; }));
        QVERIFY(m_tab->AwaitReplyData().isEmpty());
        QCOMPARE(record->Action(), TDataAction::Log);

        // The data editor cancelled: no dialog, nothing changes.
        m_tab->AwaitAndReplyClick();
        // No lines were queued for this click, and the scripted prompts treat that as a cancel.
        QVERIFY(m_tab->AwaitDialog() == nullptr);
        QCOMPARE(record->Action(), TDataAction::Log);
    }

    void replyDialogAnswerIsSentAndLogged()
    {
        // Index 2 makes the server ask for a reply to each packet.
        Control<QComboBox>("ComboBox3")->setCurrentIndex(2);
        GoOnline();
        QByteArray asked;
        // Takes the place of the real dialog and answers at once. It captures locals by reference,
        // so they must live until the answer has been received.
        m_tab->SetReplyAsker([&](const QByteArray& data, const TPeer&) {
            asked = data;
            return TReplyAnswer{TReplyResult::Reply, QStringLiteral("pong"), QStringLiteral("0s, 12ms")};
        });
        TTestClient client;
        QVERIFY(Connect(client) != nullptr);
        QVERIFY(client.Send("ping"));
        QByteArray answer;
        QVERIFY(WaitUntil([&] {
            // Waits in slices of 1 ms instead of one long receive: the asker needs this thread,
            // and blocking it would hold back the very answer waited for. Only the missing bytes
            // are asked for, for example 1 after "pon".
            answer += client.Receive(4 - answer.size(), std::chrono::milliseconds(1));
            return answer.size() == 4;
        }));
        // The dialog's text is sent as it stands, without a final CR LF, unlike "Send data...".
        QCOMPARE(answer, QByteArray("pong"));
        QCOMPARE(asked, QByteArray("ping"));
        // The time in the line is the string from the answer, not measured anew.
        QVERIFY(ConsoleText().contains(QStringLiteral("REPLY Replied to request in 0s, 12ms.")));
    }

    void peerLeavingWhileItsReplyDialogIsOpenWhileAnotherGoesOn()
    {
        Control<QComboBox>("ComboBox3")->setCurrentIndex(2);
        GoOnline();
        TTestClient asking;
        auto askingRecord = Connect(asking);
        TTestClient other;
        auto otherRecord = Connect(other);
        QVERIFY(askingRecord != nullptr && otherRecord != nullptr);
        // Overrides the tab's default for this one connection, so it is answered without a dialog.
        otherRecord->SetAction(TDataAction::ReplyMirror);
        QByteArray echo;
        bool lineShown = false;
        // Runs while the first connection waits for its reply. The peer leaves and the second one
        // sends during that time, so everything in here happens with a dialog open. Results are
        // stored and checked outside, because QVERIFY cannot leave a function that returns a
        // value.
        m_tab->SetReplyAsker([&](const QByteArray&, const TPeer&) {
            asking.Close();
            other.Send("meanwhile");
            // The other connection is answered and its lines appear while
            // this one's dialog is open.
            WaitUntil([&] {
                echo += other.Receive(9 - echo.size(), std::chrono::milliseconds(1));
                lineShown = ConsoleText().contains(QStringLiteral("Replied with mirror of 9B."));
                // Both are needed: the echo shows that the worker goes on, the line shows that the
                // console does.
                return echo.size() == 9 && lineShown;
            });
            // The answer comes after the peer has gone, so it has no one to reach; the connection
            // must simply end.
            return TReplyAnswer{TReplyResult::Reply, QStringLiteral("late"), QStringLiteral("0s, 30ms")};
        });
        QVERIFY(asking.Send("question"));
        QVERIFY(WaitUntil([&] { return askingRecord->Status() == TConnectionStatus::Disconnected; }));
        QCOMPARE(echo, QByteArray("meanwhile"));
        QVERIFY(lineShown);
        // The end of the first connection must not touch the second.
        QCOMPARE(otherRecord->Status(), TConnectionStatus::Connected);
        QVERIFY(WaitUntil([&] {
            Rows().Flush();
            return Cell(0, TTCPConnectionListModel::ColumnStatus) == QStringLiteral("Disconnected");
        }));
        QVERIFY(ConsoleText().contains(QStringLiteral("DISCONNECTED  from \"127.0.0.1\"(IPv4) on port")));
    }

    void editDefaultReplyAsAnsiOrHex()
    {
        // Cleared so that the check below shows the edit itself marking the project as changed.
        m_main->SetUnsavedChanges(false);
        m_prompts->AnswerLines({QStringLiteral("caf\u00e9")});
        Control<QPushButton>("Button10")->click();
        // The é becomes the single byte E9, not the two bytes of UTF-8, and the line gets its CR
        // LF.
        QCOMPARE(m_tab->Server().DefaultReply(), QByteArray("caf\xe9\r\n"));
        QVERIFY(m_main->UnsavedChanges());

        Control<QCheckBox>("CheckBoxHexReply")->setChecked(true);
        m_prompts->AnswerLines({QStringLiteral("00ff")});
        Control<QPushButton>("Button10")->click();
        // Hex gives exactly the bytes typed, with no line end added.
        QCOMPARE(m_tab->Server().DefaultReply(), QByteArray("\0\xff", 2));

        m_prompts->AnswerLines({QStringLiteral("zz")});
        m_prompts->ClearAsked();
        Control<QPushButton>("Button10")->click();
        QCOMPARE(m_prompts->Asked().back().kind, TKind::Error);
        // Invalid hex is refused as a whole and the earlier reply stays.
        QCOMPARE(m_tab->Server().DefaultReply(), QByteArray("\0\xff", 2));

        m_tab->ResetControls();
        QVERIFY(m_tab->Server().DefaultReply().isEmpty());
        QVERIFY(!Control<QCheckBox>("CheckBoxHexReply")->isChecked());
    }

    void portInUseStaysOfflineWithTheLineAndLogEntry()
    {
        // Keeps the port taken for the whole test, so binding to it must fail.
        TPortHolder holder;
        Control<QSpinBox>("NumberBox1")->setValue(holder.Port());
        Control<QRadioButton>("RadioButton1")->click();
        QVERIFY(!m_tab->Server().Active());
        // The click had moved the selection to online, so a failed start has to move it back and
        // unlock the port box.
        QVERIFY(Control<QRadioButton>("RadioButton2")->isChecked());
        QVERIFY(Control<QSpinBox>("NumberBox1")->isEnabled());
        QVERIFY(ConsoleText().contains(QStringLiteral("SERVER Could not start server\". E: \"")));
        bool logged = false;
        for (const TLogData& entry : m_main->LogSnapshot()) {
            // Only the start of the message is compared, as the rest is the system's own error
            // text.
            logged = logged || entry.AMessage.startsWith(QStringLiteral("Could not start TCP server. Error: "));
        }
        QVERIFY(logged);
    }

    void stopAllTakesTheServerOfflineAndClosesItsClients()
    {
        GoOnline();
        TTestClient client;
        QVERIFY(Connect(client) != nullptr);
        // Stops from the main window, not the tab, so the tab has to follow: its radio button goes
        // to offline as well.
        m_main->StopAll();
        QVERIFY(!m_tab->Server().Active());
        QVERIFY(Control<QRadioButton>("RadioButton2")->isChecked());
        bool closed = false;
        // The client must see the end of its connection and not just silence.
        client.ReceiveUntilClosed(closed);
        QVERIFY(closed);
        QVERIFY(!m_main->StopAllRegistry().NetworkToolsUsed());
    }

    void projectControlsRoundTrip()
    {
        // Each number differs from its default and lies within the range of its box, so a field
        // that is lost or mixed up shows.
        TTCPServerControls controls;
        controls.Port = 8080;
        controls.MaxConnections = 40;
        controls.TerminateWaitTime = 100;
        controls.ListenQueue = 20;
        controls.DefaultAction = 4;
        controls.Send.Text = QStringLiteral("hello");
        controls.Send.Hex = true;
        m_tab->LoadControls(controls);
        const TTCPServerControls saved = m_tab->SaveControls();
        QCOMPARE(saved.Port, 8080);
        QCOMPARE(saved.MaxConnections, 40);
        QCOMPARE(saved.TerminateWaitTime, 100);
        QCOMPARE(saved.ListenQueue, 20);
        QCOMPARE(saved.DefaultAction, 4);
        QCOMPARE(saved.Send.Text, QStringLiteral("hello"));
        QVERIFY(saved.Send.Hex);
        // Loading has to reach the server itself, not only the widgets; index 4 becomes
        // ReplyDefault there.
        QCOMPARE(m_tab->Server().DefaultPort(), 8080);
        QCOMPARE(m_tab->Server().MaxConnections(), 40);
        QCOMPARE(m_tab->Server().DefaultAction(), TDataAction::ReplyDefault);
        // Reset goes back to port 0, action 0 and an empty send page, so nothing of a loaded
        // project is left.
        m_tab->ResetControls();
        QCOMPARE(m_tab->SaveControls().Port, 0);
        QCOMPARE(m_tab->SaveControls().DefaultAction, 0);
        QVERIFY(m_tab->SaveControls().Send.Text.isEmpty());
    }
};

LARKSPAN_QTEST_MAIN(TcpServerTabTest)
#include "TcpServerTabTest.moc"
