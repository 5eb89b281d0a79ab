/*
 * Drives the real UPnP tab inside a real main window, with scripted answers to its prompts and a
 * recording gateway in place of the network. Each test sets the controls, clicks and then compares
 * three things: the gateway's calls, the prompts shown and the rows in the list. A click on a
 * registration button returns when the run is over, so results can be checked on the next line,
 * and whatever must happen during a run is done from a timer started before the click. Prompt
 * answers and the gateway's hold must likewise be set up before the click.
 */
#include "FindControl.h"
#include "QtTestMain.h"

#include "discovery/PortRanges.h"
#include "discovery/UPnPPortsModel.h"
#include "discovery/ui/UPnPStatusDelegate.h"
#include "discovery/ui/UPnPTab.h"
#include "shell/ScriptedPrompts.h"
#include "shell/ui/UIMain.h"
#include "shell/ui/UIPleaseWait.h"

#include "platform/PortMappingGateway.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace Larkspan;
using TKind = TScriptedPrompts::TKind;

namespace {

// Records the calls it gets (from the registration's worker threads). When
// `holdFirst` is set, the first call waits until Release().
class TRecordingGateway final : public Platform::IPortMappingGateway {
public:
    Platform::TGatewayOutcome AddMapping(quint16 port, const QString& protocol, const QString& description,
                                         const std::atomic<bool>& cancelled) override
    {
        return Call(QStringLiteral("add %1 %2 %3").arg(port).arg(protocol, description), cancelled);
    }
    Platform::TGatewayOutcome DeleteMapping(quint16 port, const QString& protocol,
                                            const std::atomic<bool>& cancelled) override
    {
        return Call(QStringLiteral("delete %1 %2").arg(port).arg(protocol), cancelled);
    }

    // A listing can be held and cancelled like any other call. A call that did not succeed returns
    // its outcome with an empty state; otherwise there is one mapping and a count of 95904 entries
    // left out, so the table and the note can both be checked.
    Platform::TGatewayListing ListMappings(const std::atomic<bool>& cancelled) override
    {
        const Platform::TGatewayOutcome outcome = Call(QStringLiteral("list"), cancelled);
        if (!outcome.ok) {
            return {outcome, {}};
        }
        return {Platform::TGatewayOutcome::Success(),
                {QStringLiteral("11.77.0.2"),
                 {{QStringLiteral("TCP"), 8080, QStringLiteral("10.77.0.2"), 8080, QStringLiteral("web")}},
                 95904}};
    }
    void Forget() override {}

    QStringList Calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Set this before the run starts, since a call looks at the flag on entry.
    void HoldFirst()
    {
        std::lock_guard lock(m_mutex);
        m_hold = true;
    }
    // True just while a call is waiting inside the gateway, which is the moment when a cancel has
    // something to interrupt.
    bool Holding()
    {
        std::lock_guard lock(m_mutex);
        return m_holding;
    }
    // Lets the held call succeed and later ones pass straight through. With nothing held it just
    // clears the flag.
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_hold = false;
        m_released.notify_all();
    }

private:
    // A held call ends when released or cancelled.
    Platform::TGatewayOutcome Call(const QString& call, const std::atomic<bool>& cancelled)
    {
        // One mutex guards the call list and both flags, because calls come in on worker threads
        // while the tests read from the UI thread.
        std::unique_lock lock(m_mutex);
        m_calls.append(call);
        m_holding = m_hold;
        while (m_hold && !cancelled.load()) {
            // The wait gives up the mutex, so Calls(), Holding() and Release() still work while a
            // call is held. Setting `cancelled` notifies nobody, hence the short timeout: the flag
            // is looked at again every 10 ms or so.
            m_released.wait_for(lock, std::chrono::milliseconds(10));
        }
        m_holding = false;
        // The loop ends with m_hold still set only when the call was cancelled; Release() clears
        // it first. A cancel leaves the hold in place, which is why the tests call Release() after
        // the click.
        return m_hold ? Platform::TGatewayOutcome::Cancelled() : Platform::TGatewayOutcome::Success();
    }

    std::mutex m_mutex;
    std::condition_variable m_released;
    QStringList m_calls;
    bool m_hold = false;
    bool m_holding = false;
};

} // namespace

class UPnPTabTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;
    std::unique_ptr<TRecordingGateway> m_gateway;
    // Not owned here: the tab is a child of the main window's work area and goes when m_main is
    // reset.
    TUPnPTab* m_tab = nullptr;

    template <class T>
    T* Control(const char* name) const
    {
        return LarkspanTest::FindControl<T>(m_main.get(), name); // settings sit in the configuration column
    }

    void Click(const char* button) { Control<QPushButton>(button)->click(); }

    // One line per row as port, protocol, description and status. An empty description leaves two
    // spaces in a row, as in "5000 TCP  SUCCESS".
    QStringList RowTexts() const
    {
        QStringList rows;
        const TUPnPPortsModel& ports = m_tab->Ports();
        for (int row = 0; row < ports.Count(); ++row) {
            rows.append(QStringLiteral("%1 %2 %3 %4")
                            .arg(ports.Record(row).port)
                            .arg(Tamb::ProtocolName(ports.Record(row).protocol), ports.Record(row).description,
                                 ports.Record(row).status));
        }
        return rows;
    }

    // Finds the entry by its visible text. A missing one ends the whole test program through
    // qFatal(), so callers can use the result without a null check.
    QAction* PopupAction(const QString& text) const
    {
        for (QAction* action : m_tab->PopupMenu()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        qFatal("missing popup entry");
        return nullptr;
    }

private slots:
    // Qt Test runs this before each test function and cleanup() after it, so no rows, prompts or
    // calls pass from one test to the next. The prompts and the gateway are created before the
    // objects that are given them.
    void init()
    {
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        m_gateway = std::make_unique<TRecordingGateway>();
        QWidget* area = m_main->WorkArea(TToolTab::Upnp);
        m_tab = new TUPnPTab(*m_main, *m_gateway, m_main->ConfigPanels(TToolTab::Upnp), area);
        area->layout()->addWidget(m_tab);
        m_main->ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::Upnp));
        m_main->show();
        // Visibility checks, focus and grabbing pixels need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        // The window goes first, and the tab with it, because they were given the gateway and the
        // prompts and must not outlive them.
        m_main.reset();
        m_gateway.reset();
        m_prompts.reset();
    }

    void controlsCarryTheirNamesAndDefaults()
    {
        auto* ports = Control<QLineEdit>("Edit7");
        QCOMPARE(ports->placeholderText(), QStringLiteral("80-90, 35, 334, 100-200"));
        QCOMPARE(ports->accessibleName(), QStringLiteral("Port ranges:"));
        auto* protocols = Control<QComboBox>("ComboBox6");
        // Index 0 stands for both protocols and index 1, the default, for TCP. Tests that need two
        // calls per port select index 0.
        QCOMPARE(protocols->count(), 3);
        QCOMPARE(protocols->currentText(), QStringLiteral("TCP"));
        QCOMPARE(Control<QLineEdit>("Edit6")->accessibleName(), QStringLiteral("Description (cannot be empty):"));
        QCOMPARE(Control<QPushButton>("Button38")->text(), QStringLiteral("Register"));
        QCOMPARE(Control<QPushButton>("Button39")->text(), QStringLiteral("Un-Register"));
        QCOMPARE(Control<QPushButton>("Button41")->text(), QStringLiteral("Clear ports list"));
        auto* list = Control<QTreeView>("ListUPnPOpenedPorts");
        QCOMPARE(list->model()->columnCount(), 8);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    void projectControlsRoundTripAndReset()
    {
        // The values differ from the defaults, with protocol 2 where a reset gives 1, so a control
        // that ignored the load would show up.
        m_tab->LoadControls({QStringLiteral("80, 81"), 2, QStringLiteral("web")});
        const TUPnPControls saved = m_tab->SaveControls();
        QCOMPARE(saved.ports, QStringLiteral("80, 81"));
        QCOMPARE(saved.protocol, 2);
        QCOMPARE(saved.description, QStringLiteral("web"));
        // Loading values into the controls marks the project as changed.
        QVERIFY(m_main->UnsavedChanges());

        m_prompts->Answer(TPromptAnswer::Yes);
        Click("Button38");
        // Two ports with one protocol make two rows. They are there so that the reset below can be
        // seen to empty the list as well as the controls.
        QCOMPARE(m_tab->Ports().Count(), 2);
        m_tab->ResetControls();
        const TUPnPControls reset = m_tab->SaveControls();
        QVERIFY(reset.ports.isEmpty() && reset.description.isEmpty());
        QCOMPARE(reset.protocol, 1);
        QCOMPARE(m_tab->Ports().Count(), 0);
    }

    void emptyDescriptionAsksAndOnlyYesGoesOn()
    {
        Control<QLineEdit>("Edit7")->setText(QStringLiteral("5000"));
        // The answer is queued first because the prompt is asked and answered inside the click.
        m_prompts->Answer(TPromptAnswer::No);
        Click("Button38");
        QVERIFY(m_gateway->Calls().isEmpty());
        QCOMPARE(m_prompts->Asked().size(), size_t(1));
        QCOMPARE(m_prompts->Asked()[0].kind, TKind::Warning);
        QCOMPARE(m_prompts->Asked()[0].text,
                 QStringLiteral("No description provided, the registration will likely fail. Continue?"));

        m_prompts->Answer(TPromptAnswer::Yes);
        Click("Button39");
        // After Yes the run goes on with the empty description. The one call in the list belongs
        // to this second click, which also shows that No sent nothing.
        QCOMPARE(m_gateway->Calls(), QStringList{QStringLiteral("delete 5000 TCP")});
        QCOMPARE(RowTexts(), QStringList{QStringLiteral("5000 TCP  SUCCESS")});
    }

    void badPortTextShowsTheParsersMessageAndSendsNothing()
    {
        // With a description filled in, the warning about a missing one stays away and the
        // parser's error is the single prompt.
        Control<QLineEdit>("Edit6")->setText(QStringLiteral("d"));
        Control<QLineEdit>("Edit7")->setText(QStringLiteral("80-x"));
        Click("Button38");
        QVERIFY(m_gateway->Calls().isEmpty());
        QCOMPARE(m_prompts->Asked().size(), size_t(1));
        QCOMPARE(m_prompts->Asked()[0].kind, TKind::Error);
        QCOMPARE(m_prompts->Asked()[0].text, ParsePortRanges(QStringLiteral("80-x")).Message());
        // The comparison above would also hold if both texts were empty, so this makes sure that
        // there is a message to show.
        QVERIFY(!m_prompts->Asked()[0].text.isEmpty());
    }

    void popupWorksOnTheFocusedRowWithItsDescription()
    {
        auto* list = m_tab->PortList();
        // The signal is sent directly in place of a right click. Without a selected row there is
        // nothing to act on and the menu must stay closed.
        emit list->customContextMenuRequested(QPoint(4, 4));
        QVERIFY(!m_tab->PopupMenu()->isVisible()); // nothing selected

        Control<QLineEdit>("Edit6")->setText(QStringLiteral("old"));
        Control<QLineEdit>("Edit7")->setText(QStringLiteral("7000, 7001"));
        // Both protocols for two ports give four rows: 7000 TCP, 7000 UDP, 7001 TCP and 7001 UDP,
        // numbered 0 to 3.
        Control<QComboBox>("ComboBox6")->setCurrentIndex(0);
        Click("Button38");
        QCOMPARE(m_tab->Ports().Count(), 4);

        // Rows 0 and 3 selected, row 3 (7001 UDP) focused.
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Select without Clear adds row 3 to the selection and keeps row 0. The test needs two
        // selected rows and one focused row to tell the two ideas apart.
        list->selectionModel()->setCurrentIndex(list->model()->index(3, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        emit list->customContextMenuRequested(QPoint(4, 4));
        QVERIFY(m_tab->PopupMenu()->isVisible());
        // An open popup takes the keyboard and mouse, so it is closed before the test goes on. Its
        // actions can be triggered while it is hidden.
        m_tab->PopupMenu()->hide();

        m_prompts->AnswerText(QStringLiteral("new"));
        PopupAction(QStringLiteral("Set description..."))->trigger();
        QCOMPARE(m_prompts->Asked().back().caption, QStringLiteral("Change description"));
        QCOMPARE(m_prompts->Asked().back().text, QStringLiteral("New name"));
        // The four calls of the first registration are skipped with mid(), leaving what the popup
        // caused.
        const int before = m_gateway->Calls().size();
        PopupAction(QStringLiteral("Register"))->trigger();
        PopupAction(QStringLiteral("Un-Register"))->trigger();
        // Both actions use row 3 alone, although row 0 is selected too, and the changed
        // description. The text in the edit field is still "old", so the new one must come from
        // the row.
        QCOMPARE(m_gateway->Calls().mid(before),
                 (QStringList{QStringLiteral("add 7001 UDP new"), QStringLiteral("delete 7001 UDP")}));
        QCOMPARE(m_prompts->Asked().size(), size_t(1)); // no description warning from the popup
        QCOMPARE(m_tab->Ports().Record(3).modification, QStringLiteral("- Unregister"));

        // Delete removes the selected rows; Clear the rest.
        list->setFocus();
        // Unlike the popup, the key works on the selection: rows 0 and 3 go, and the former rows 1
        // and 2 remain in their order.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(RowTexts(), (QStringList{QStringLiteral("7000 UDP old SUCCESS"),
                                          QStringLiteral("7001 TCP old SUCCESS")}));
        Click("Button41");
        QCOMPARE(m_tab->Ports().Count(), 0);
    }

    void busyWindowTakesCancelWhileTheGatewayIsBusy()
    {
        Control<QLineEdit>("Edit6")->setText(QStringLiteral("d"));
        Control<QLineEdit>("Edit7")->setText(QStringLiteral("1000-1009"));
        // Holding the call keeps the run at port 1000, so the window's text and the call that gets
        // cancelled are known in advance.
        m_gateway->HoldFirst();
        QString shown;
        // Runs inside the registration: the UI thread keeps serving events
        // while the first call is held in the gateway.
        QTimer poll;
        int rounds = 0;
        // The lambda uses locals by reference. That works because it fires while Click() below is
        // still on the stack, from the events served during the run.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto& busy = static_cast<TFormPleaseWait&>(m_main->PleaseWait());
            // At 5 ms a round the limit is reached after about 10 seconds. Releasing the gateway
            // lets the run finish, so the checks after the click can report the failure.
            if (++rounds > 2000) { // bounded: the test fails below instead of hanging
                m_gateway->Release();
                poll.stop();
                return;
            }
            // Both are needed: without a window there is no button to press, and without a held
            // call the cancel would fall between calls and not interrupt one.
            if (busy.Window() == nullptr || !m_gateway->Holding()) {
                return;
            }
            poll.stop();
            // The text is copied before the cancel, since the window is gone once the run has
            // ended.
            shown = busy.Window()->findChild<QLabel*>(QStringLiteral("PleaseWaitDescription"))->text();
            // Cancel ends the held call itself.
            busy.Window()->findChild<QPushButton*>(QStringLiteral("PleaseWaitCancel"))->click();
        });
        poll.start(5);
        Click("Button38");
        // The cancel ended the call but not the hold, so it is lifted here.
        m_gateway->Release();
        // Ten ports were asked for. The first is recorded as a failure with the reason
        // "cancelled", and the other nine are not sent.
        QCOMPARE(RowTexts(), QStringList{QStringLiteral("1000 TCP d FAILURE")});
        QCOMPARE(m_tab->Ports().Record(0).reason, QStringLiteral("cancelled"));
        QCOMPARE(shown, QStringLiteral("Please wait until all the UPnP gateways have been established.\n\n"
                                       "Registering port 1000 (TCP)..."));
        QCOMPARE(m_gateway->Calls(), QStringList{QStringLiteral("add 1000 TCP d")});
        // A cancelled run must take its window down too, or the next lookup would find a stale
        // one.
        QCOMPARE(static_cast<TFormPleaseWait&>(m_main->PleaseWait()).Window(), nullptr);
    }

    void everyPortWithBothRunsUntilCancelled()
    {
        Control<QLineEdit>("Edit6")->setText(QStringLiteral("d"));
        // The largest run used here: 65535 ports with two protocols, or 131070 calls. It shows
        // that the UI still takes a click while answers come back at once.
        Control<QLineEdit>("Edit7")->setText(QStringLiteral("1-65535"));
        Control<QComboBox>("ComboBox6")->setCurrentIndex(0);
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto& busy = static_cast<TFormPleaseWait&>(m_main->PleaseWait());
            // Waiting for 200 calls proves that the run is well under way. No limit on rounds is
            // needed, because an uncancelled run ends by itself and then fails the upper bound
            // below.
            if (busy.Window() != nullptr && m_gateway->Calls().size() >= 200) {
                poll.stop();
                busy.Window()->findChild<QPushButton*>(QStringLiteral("PleaseWaitCancel"))->click();
            }
        });
        poll.start(5);
        Click("Button38");
        const int calls = m_gateway->Calls().size();
        QVERIFY(calls >= 200 && calls < 2 * 65535);
        QCOMPARE(calls % 2, 0); // the port being worked on finished both protocols
        // Each call leaves one row, since every port and protocol pair occurs once. A cancel must
        // not lose the outcome of a call already made.
        QCOMPARE(m_tab->Ports().Count(), calls);
    }

    void refreshShowsWhatTheGatewayHolds()
    {
        Control<QPushButton>("UPnPGatewayRefresh")->click();
        QCOMPARE(m_gateway->Calls(), QStringList{QStringLiteral("list")});
        QCOMPARE(Control<QLabel>("UPnPExternalAddress")->text(), QStringLiteral("External address: 11.77.0.2"));
        const QAbstractItemModel* listed = Control<QTreeView>("UPnPGatewayList")->model();
        QCOMPARE(listed->rowCount(), 1);
        QStringList cells;
        for (int column = 0; column < listed->columnCount(); ++column) {
            cells.append(listed->index(0, column).data().toString());
        }
        // The cells follow the order of the gateway's mapping: protocol, outer port, inner
        // address, inner port and description.
        QCOMPARE(cells, (QStringList{"TCP", "8080", "10.77.0.2", "8080", "web"}));
        // The number is grouped by the user's locale, so the expected text is built the same way
        // and not written out as "95904".
        QCOMPARE(Control<QLabel>("UPnPGatewayNote")->text(), QStringLiteral("%1 more entries not shown")
                                                                  .arg(QLocale().toString(95904)));
    }

    void refreshTakesCancelWhileTheGatewayIsBusy()
    {
        // A refresh makes a single gateway call, so holding it covers the whole operation.
        m_gateway->HoldFirst();
        QTimer poll;
        int rounds = 0;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto& busy = static_cast<TFormPleaseWait&>(m_main->PleaseWait());
            if (++rounds > 2000) { // bounded: the test fails below instead of hanging
                m_gateway->Release();
                poll.stop();
                return;
            }
            // The same two conditions as for a registration: the window must exist and the listing
            // must really be waiting in the gateway.
            if (busy.Window() != nullptr && m_gateway->Holding()) {
                poll.stop();
                busy.Window()->findChild<QPushButton*>(QStringLiteral("PleaseWaitCancel"))->click();
            }
        });
        poll.start(5);
        Control<QPushButton>("UPnPGatewayRefresh")->click();
        m_gateway->Release();
        // The label that would show the address shows the reason instead, and the table stays
        // empty, so a cancelled refresh cannot be taken for a gateway without mappings.
        QCOMPARE(Control<QLabel>("UPnPExternalAddress")->text(), QStringLiteral("External address: cancelled"));
        QCOMPARE(Control<QTreeView>("UPnPGatewayList")->model()->rowCount(), 0);
        QCOMPARE(static_cast<TFormPleaseWait&>(m_main->PleaseWait()).Window(), nullptr);
    }

    void reversedRangeShowsTheParsersMessageAndSendsNothing()
    {
        Control<QLineEdit>("Edit6")->setText(QStringLiteral("d"));
        // In the second text the range "1" is good, yet nothing is sent for it: the list is
        // refused as a whole before the first call.
        for (const QString& text : {QStringLiteral("100-90"), QStringLiteral("1, 5-3")}) {
            Control<QLineEdit>("Edit7")->setText(text);
            Click("Button38");
        }
        QVERIFY(m_gateway->Calls().isEmpty());
        QCOMPARE(m_prompts->Asked().size(), size_t(2));
        QCOMPARE(m_prompts->Asked()[0].kind, TKind::Error);
        QCOMPARE(m_prompts->Asked()[0].text, QStringLiteral("Invalid port/port range \"100-90\". Ports must be a "
                                                            "integer value from 0 to 65535"));
        // The message quotes just the range at fault, "5-3", and not the whole text typed.
        QCOMPARE(m_prompts->Asked()[1].text, QStringLiteral("Invalid port/port range \"5-3\". Ports must be a "
                                                            "integer value from 0 to 65535"));
    }

    void statusCellIsDrawnInItsColour()
    {
        QCOMPARE(TUPnPStatusDelegate::StatusColor(QStringLiteral("SUCCESS")), QColor(34, 139, 34));
        QCOMPARE(TUPnPStatusDelegate::StatusColor(QStringLiteral("FAILURE")), QColor(Qt::red));
        QCOMPARE(TUPnPStatusDelegate::StatusColor(QStringLiteral("UNKNOWN")), QColor(Qt::black));
        // The outcomes are put into the model directly, one success and one failure, so the
        // drawing is tested without a registration run.
        m_tab->Ports().RecordOutcome(1, Tamb::TNetworkProtocol::TCP, true, false, QStringLiteral("x"));
        m_tab->Ports().RecordOutcome(2, Tamb::TNetworkProtocol::TCP, false, false, QStringLiteral("x"));
        auto* list = m_tab->PortList();
        // A selected row would be painted with the selection's highlight, which could hide the
        // status colour.
        list->clearSelection();
        // The viewport is grabbed and not the whole list, because visualRect() returns viewport
        // coordinates and the header would shift them.
        const QImage image = list->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            const QRect cell = list->visualRect(list->model()->index(row, TUPnPPortsModel::Status));
            // One pixel in from the corner lies in the cell's background, away from the text, so
            // this checks the fill and not the letters.
            QCOMPARE(image.pixelColor(cell.left() + 1, cell.top() + 1),
                     row == 0 ? QColor(34, 139, 34) : QColor(Qt::red));
        }
    }
};

LARKSPAN_QTEST_MAIN(UPnPTabTest)
#include "UPnPTabTest.moc"
