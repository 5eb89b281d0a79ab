// Projects through the real window: every tab saves and loads its part, the
// File menu's commands, the question about unsaved changes and the recent
// projects.

#include "QtTestMain.h"

#include "../OddProject.h"
#include "FindControl.h"
#include "TestFiles.h"

#include "discovery/ui/PortScanTab.h"
#include "discovery/ui/UPnPTab.h"
#include "http/ui/HttpTab.h"
#include "IdleGateway.h"
#include "projects/ProjectFile.h"
#include "projects/RecentFiles.h"
#include "projects/ui/ProjectDocument.h"
#include "projects/ui/ProjectTabs.h"
#include "shell/ScriptedPrompts.h"
#include "shell/ui/CategoryStack.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/UIMain.h"
#include "sockets/ui/PacketLists.h"
#include "sockets/ui/TCPClientTab.h"
#include "sockets/ui/TCPServerTab.h"
#include "sockets/ui/UDPClientTab.h"
#include "sockets/ui/UDPServerTab.h"
#include "sockets/ui/WebSocketTab.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

using namespace Larkspan;
using LarkspanTest::FindControl;
using LarkspanTest::ReadFileBytes;
using LarkspanTest::WriteFileBytes;

namespace {

using TKind = TScriptedPrompts::TKind;

} // namespace

// Each test gets a window of its own: init builds prompts, window, tabs and document, and cleanup
// takes them down again. Files are made in one folder that lasts for the whole run, so each test
// uses names of its own. No dialog waits for a person: a test queues its answers first, triggers a
// command and then looks at what was asked, at the controls and at the files.
class TProjectWindowTest final : public QObject {
    Q_OBJECT

private:
    // The window keeps a plain pointer to the prompts, and the document is built from the window
    // and the tabs. Whatever is used by another object has to outlive it.
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;
    std::unique_ptr<TProjectTabs> m_tabs;
    std::unique_ptr<TProjectDocument> m_document;
    // Handed by reference to the UPnP tab, so it has to live longer than any window. It is not
    // rebuilt between tests.
    LarkspanTest::TIdleGateway m_gateway;
    QTemporaryDir m_dir;

    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // The tabs as the program composes them: HTTP at once, the others when
    // first shown.
    void BuildTabs()
    {
        TMain& main = *m_main;
        auto* httpArea = main.WorkArea(TToolTab::Http);
        auto* http = new THttpTab(main, static_cast<TCategoryStack*>(main.ConfigColumn(TToolTab::Http)), httpArea);
        // The layout gives the tab a parent widget, so the window deletes it and no owner is
        // needed here.
        httpArea->layout()->addWidget(http);
        m_tabs->Attach(http);
        // Puts a new tab into its work area and then attaches it to the project. Attaching is what
        // lets a tab that is built after a load still show its part of the loaded project.
        const auto place = [this](TToolTab which, auto* tab) {
            m_main->WorkArea(which)->layout()->addWidget(tab);
            m_tabs->Attach(tab);
        };
        // The tab's type appears in no argument, so it cannot be deduced. The builders below have
        // to name it through the call operator.
        const auto socketTab = [this, place]<class TTab>(TToolTab which) {
            place(which, new TTab(*m_main, m_main->StopAllRegistry(), *m_main->RequestList(which),
                                  m_main->ConfigPanels(which), m_main->WorkArea(which)));
        };
        // The builders copy what they capture, because they run when a tab is first needed, long
        // after this method and its local lambdas are gone.
        main.SetToolBuilder(TToolTab::TcpServer, [=] { socketTab.template operator()<TTCPServerTab>(TToolTab::TcpServer); });
        main.SetToolBuilder(TToolTab::WebSockets, [=] { socketTab.template operator()<TWebSocketTab>(TToolTab::WebSockets); });
        main.SetToolBuilder(TToolTab::UdpServer, [=] { socketTab.template operator()<TUDPServerTab>(TToolTab::UdpServer); });
        main.SetToolBuilder(TToolTab::TcpClient, [=] { socketTab.template operator()<TTCPClientTab>(TToolTab::TcpClient); });
        main.SetToolBuilder(TToolTab::UdpClient, [=] { socketTab.template operator()<TUDPClientTab>(TToolTab::UdpClient); });
        main.SetToolBuilder(TToolTab::Upnp, [this, place] {
            place(TToolTab::Upnp, new TUPnPTab(*m_main, m_gateway, m_main->ConfigPanels(TToolTab::Upnp),
                                               m_main->WorkArea(TToolTab::Upnp)));
        });
        main.SetToolBuilder(TToolTab::PortScanner, [this, place] {
            place(TToolTab::PortScanner,
                  new TPortScanTab(*m_main, m_main->StopAllRegistry(), [this] { return &m_main->MacVendorTable(); },
                                   m_main->ConfigPanels(TToolTab::PortScanner), m_main->WorkArea(TToolTab::PortScanner)));
        });
    }

    // Builds the tabs that were never shown. Tests that look for a control outside the HTTP tab
    // need this first, since the control does not exist before.
    void BuildAll()
    {
        for (int tab = 0; tab < kToolTabCount; ++tab) {
            m_main->EnsureToolBuilt(static_cast<TToolTab>(tab));
        }
    }

    void Trigger(TMenuCommand command) { m_main->Command(command)->trigger(); }

    // Looks for a part of the text in everything asked so far, not only in the last prompt. A test
    // that expects the same message a second time has to call ClearAsked in between.
    bool WasAsked(TKind kind, const QString& text) const
    {
        for (const auto& asked : m_prompts->Asked()) {
            if (asked.kind == kind && asked.text.contains(text)) {
                return true;
            }
        }
        return false;
    }

    QStringList HistoryEntries() const
    {
        QStringList entries;
        // The menu may hold other actions too; only those marked as recent entries count, and they
        // are taken in menu order.
        for (QAction* action : m_main->HistoryMenu()->actions()) {
            if (action->property("recentEntry").toBool()) {
                entries << action->text();
            }
        }
        return entries;
    }

    // Opens `path` through "&Open Project...".
    void Open(const QString& path)
    {
        // The answer is queued before the command, because the dialog appears while the command
        // runs. With unsaved changes the question about them comes first and needs its answer
        // queued before this one.
        m_prompts->AnswerText(path);
        Trigger(TMenuCommand::OpenProject);
    }

    // Saves through "S&ave Project As...".
    void SaveAs(const QString& path)
    {
        m_prompts->AnswerText(path);
        Trigger(TMenuCommand::SaveProjectAs);
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        CreatePacketLists(*m_main);
        // The list of recent projects lies in a file and outlives the window. Without this,
        // entries of an earlier test would show up in the history checks.
        QVERIFY(RecentFiles::Clear(m_main->RecentsPath()));
        m_tabs = std::make_unique<TProjectTabs>(*m_main);
        BuildTabs();
        m_document = std::make_unique<TProjectDocument>(*m_main, *m_tabs);
        m_document->Start();
        m_main->show();
        // Focus and key presses need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    // The close query is taken away first, so nothing is asked about changes a test has left. The
    // document goes before the window and the tabs it was built from, and the prompts go last
    // because the window points to them.
    void cleanup()
    {
        m_main->StopAll();
        m_main->SetCloseQuery({});
        m_document->Closed();
        m_document.reset();
        m_main.reset();
        m_tabs.reset();
        m_prompts.reset();
    }

    void everyKeyRoundTripsThroughTheRealTabs()
    {
        const QString first = Path("first.ini");
        // Written directly and not through the window, so the tabs are compared with a file they
        // had no part in.
        QVERIFY(ProjectFile::Save(first, LarkspanTest::OddProject()));
        // Some tabs are built before the load, the rest after it.
        m_main->EnsureToolBuilt(TToolTab::TcpServer);
        // These two receive the project while they exist; the others are built by BuildAll after
        // the load and have to take their part then.
        m_main->EnsureToolBuilt(TToolTab::UdpClient);
        Open(first);
        QCOMPARE(m_main->DocumentPath(), first);
        QVERIFY(!m_main->UnsavedChanges());
        BuildAll();
        // Filling the late tabs changes many controls, and none of that may count as an edit.
        QVERIFY(!m_main->UnsavedChanges());
        QCOMPARE(FindControl<QLineEdit>(m_main.get(), "Edit1")->text(), LarkspanTest::OddProject().WebSocket.Host);
        QCOMPARE(FindControl<QSpinBox>(m_main.get(), "NumberBox1")->value(), 8080);
        QCOMPARE(FindControl<TTextEditor>(m_main.get(), "Data_Headers")->SchemeName(), QStringLiteral("SynJSONSyn1"));

        const QString second = Path("second.ini");
        SaveAs(second);
        QVERIFY(!WasAsked(TKind::Warning, QStringLiteral("Document saving failed.")));
        // Equal bytes mean that each tab took over its values and gave them back unchanged, and
        // that no control narrowed a number or trimmed a text.
        QCOMPARE(ReadFileBytes(second), ReadFileBytes(first));
        QCOMPARE(m_main->windowTitle(), QStringLiteral("second.ini - Larkspan"));

        // And once more after a new project and a load.
        Trigger(TMenuCommand::NewProject);
        // The field is empty again, so the next check cannot pass on values left from the first
        // load.
        QCOMPARE(FindControl<QLineEdit>(m_main.get(), "Edit1")->text(), QString());
        Open(second);
        // The name has no extension; ".ini" is added by the save.
        const QString third = Path("third");
        SaveAs(third);
        QCOMPARE(ReadFileBytes(third + QStringLiteral(".ini")), ReadFileBytes(first));
        // The newest comes first. The second file was saved and later opened, yet it is listed
        // once.
        QCOMPARE(HistoryEntries(), (QStringList{third + ".ini", second, first}));
        QVERIFY(m_main->Command(TMenuCommand::OpenLastProject)->isEnabled());
    }

    void userEditsMarkTheProjectAndCodeDoesNot()
    {
        BuildAll();
        QVERIFY(!m_main->UnsavedChanges());
        auto* host = FindControl<QLineEdit>(m_main.get(), "Edit4");
        // A field can take the focus only while its tab is shown.
        m_main->ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::TcpClient));
        host->setFocus();
        QVERIFY2(!m_main->UnsavedChanges(), "clicking into a field marks nothing");
        auto* notify = FindControl<QCheckBox>(m_main.get(), "CheckBox14");
        // setChecked changes the box without a click. The real key press below is what has to mark
        // the project.
        notify->setChecked(!notify->isChecked());
        QVERIFY2(!m_main->UnsavedChanges(), "a box set in code marks nothing");
        QTest::keyClicks(host, QStringLiteral("x"));
        QVERIFY(m_main->UnsavedChanges());
        QCOMPARE(m_main->windowTitle(), QStringLiteral("*New Project - Larkspan"));
    }

    void theCloseQuestion()
    {
        BuildAll();
        QTest::keyClicks(FindControl<QLineEdit>(m_main.get(), "Edit5"), QStringLiteral("host"));
        QVERIFY(m_main->UnsavedChanges());
        // close() returns false when the window refuses to close, here because the question was
        // cancelled.
        m_prompts->Answer(TPromptAnswer::Cancel);
        QVERIFY(!m_main->close());
        QVERIFY(WasAsked(TKind::Information, QStringLiteral("Do you want to save your changes?")));
        // Yes, then a cancelled save dialog: still open.
        m_prompts->Answer(TPromptAnswer::Yes);
        // The queue is used up in order: Yes answers the question, and the cancel goes to the save
        // dialog that follows. A cancelled save must not lose the changes, so the window stays.
        m_prompts->AnswerCancel();
        QVERIFY(!m_main->close());
        QVERIFY(m_main->UnsavedChanges());
        // Yes and a save: closes, the project written.
        m_prompts->Answer(TPromptAnswer::Yes);
        m_prompts->AnswerText(Path("closing.ini"));
        QVERIFY(m_main->close());
        // The text typed into the field is found under the UDP client, so the file was written
        // from the tabs before the window closed.
        QCOMPARE(ProjectFile::ReadFile(Path("closing.ini")).Data.UdpClient.Host, QStringLiteral("host"));
    }

    void refusedAndDamagedFiles()
    {
        // The typed address makes the project unsaved, so opening a file raises the question
        // first; the No below answers it.
        QTest::keyClicks(FindControl<QLineEdit>(m_main.get(), "Data_URL"), QStringLiteral("http://x"));
        const QString binary = Path("binary.ini");
        QVERIFY(WriteFileBytes(binary, QByteArray("[Last session]\r\nNet URL=a\0b\r\n", 28)));
        m_prompts->Answer(TPromptAnswer::No);
        Open(binary);
        QVERIFY(WasAsked(TKind::Warning, QStringLiteral("The project could not be opened.")));
        // After a refused file the window holds a new, empty project: the typed address was given
        // up with the No, and neither a path nor a history entry points to the bad file.
        QVERIFY(m_main->DocumentPath().isEmpty());
        QVERIFY(!m_main->UnsavedChanges());
        QCOMPARE(FindControl<QLineEdit>(m_main.get(), "Data_URL")->text(), QString());
        QVERIFY(HistoryEntries().isEmpty());

        const QString damaged = Path("damaged.ini");
        // "!!!!" has a proper length for base64 but no valid digit, so just this key is damaged
        // and the values around it load.
        QVERIFY(WriteFileBytes(damaged, "[Last session]\r\nNet URL=kept\r\nNet body=!!!!\r\nUPnP Description=d\r\n"));
        Open(damaged);
        QVERIFY(WasAsked(TKind::Warning, QStringLiteral("Net body")));
        QVERIFY2(m_main->UnsavedChanges(), "what is shown differs from the file");
        QCOMPARE(FindControl<QLineEdit>(m_main.get(), "Data_URL")->text(), QStringLiteral("kept"));
        // A damaged file was still opened, so it enters the history, unlike the refused one.
        QCOMPARE(HistoryEntries(), QStringList{damaged});

        // A damaged last project at start warns, and the start goes on.
        m_prompts->ClearAsked();
        m_main->AppSettings().LoadLastProject = true;
        // A second Start in the same window stands for a new start of the program that loads the
        // last project, the damaged one from above.
        m_document->Start();
        QVERIFY(WasAsked(TKind::Warning, QStringLiteral("Net body")));
        QCOMPARE(m_main->DocumentPath(), damaged);
        QCOMPARE(HistoryEntries(), QStringList{damaged});
    }

    void aDroppedProjectOpens()
    {
        TProjectData data;
        data.Http.Url = QStringLiteral("http://dropped.test/");
        const QString dropped = Path("dropped.ini");
        QVERIFY(ProjectFile::Save(dropped, data));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dropped)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_main.get(), &enter);
        // In a real drag a window that does not accept the enter event is never sent the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_main.get(), &drop);
        // Checked again and again for a while, so the project may open after the drop event has
        // returned.
        QTRY_COMPARE(m_main->DocumentPath(), dropped);
        QCOMPARE(FindControl<QLineEdit>(m_main.get(), "Data_URL")->text(), data.Http.Url);
        QCOMPARE(HistoryEntries(), QStringList{dropped});
    }

    void aNewProjectAcceptsNewConnectionsAgain()
    {
        BuildAll();
        for (const char* name : {"CheckBox1", "CheckBox7"}) {
            // Set in code, so the project is not marked as changed and the new project asks no
            // question. That is why no answer is queued.
            FindControl<QCheckBox>(m_main.get(), name)->setChecked(false);
        }
        Trigger(TMenuCommand::NewProject);
        for (const char* name : {"CheckBox1", "CheckBox7"}) {
            QVERIFY2(FindControl<QCheckBox>(m_main.get(), name)->isChecked(), name);
        }
    }

    void cancellingTheOpenDialogChangesNothing()
    {
        QTest::keyClicks(FindControl<QLineEdit>(m_main.get(), "Data_URL"), QStringLiteral("typed"));
        // No to the question does not throw the edits away yet. They go only when a file is
        // chosen, so cancelling the dialog afterwards leaves text, mark and path as they were.
        m_prompts->Answer(TPromptAnswer::No);
        m_prompts->AnswerCancel();
        Trigger(TMenuCommand::OpenProject);
        QCOMPARE(FindControl<QLineEdit>(m_main.get(), "Data_URL")->text(), QStringLiteral("typed"));
        QVERIFY(m_main->UnsavedChanges());
        QVERIFY(m_main->DocumentPath().isEmpty());
    }

    void aRecoveryCopyIsOfferedAfterACrash()
    {
        BuildAll();
        QTest::keyClicks(FindControl<QLineEdit>(m_main.get(), "Edit1"), QStringLiteral("ws.test"));
        // Written by a direct call, so the test does not have to wait for the program to do it.
        m_document->WriteRecoveryCopy();
        const QString own = m_document->RecoveryPath();
        QVERIFY(QFileInfo::exists(own));
        QVERIFY2(!m_document->OrphanedRecoveryCopy(), "the copy of a running program is not offered");
        // As if the program that wrote it had ended without closing.
        const QString orphan = QFileInfo(own).dir().filePath(QStringLiteral("recovery-999999999-1.ini"));
        QVERIFY(QFile::rename(own, orphan));

        // The program ends without closing its window; the next start offers the copy.
        m_main->SetCloseQuery({});
        m_main->StopAll();
        // Closed() is not called here, unlike in cleanup, since the program is meant to have ended
        // without it.
        m_document.reset();
        m_main.reset();
        m_main = std::make_unique<TMain>(m_prompts.get());
        CreatePacketLists(*m_main);
        m_tabs = std::make_unique<TProjectTabs>(*m_main);
        BuildTabs();
        m_document = std::make_unique<TProjectDocument>(*m_main, *m_tabs);
        // Queued before Start, because the offer is made inside it.
        m_prompts->Answer(TPromptAnswer::Yes);
        m_document->Start();
        QVERIFY(WasAsked(TKind::Question, QStringLiteral("did not close normally")));
        // The recovered text is in no project file yet, so it has to count as unsaved.
        QVERIFY(m_main->UnsavedChanges());
        // The tab is built only after the recovery and still has to receive the recovered text.
        m_main->EnsureToolBuilt(TToolTab::WebSockets);
        QCOMPARE(FindControl<QLineEdit>(m_main.get(), "Edit1")->text(), QStringLiteral("ws.test"));
        // The old copy is used up, and a new one exists under the name of this document, so a
        // second crash before saving would not lose the text. Once the project is saved, that copy
        // has to go too.
        QVERIFY(!QFileInfo::exists(orphan));
        QVERIFY(QFileInfo::exists(m_document->RecoveryPath()));
        SaveAs(Path("recovered.ini"));
        QVERIFY(!QFileInfo::exists(m_document->RecoveryPath()));
    }

    void failedSavesAndMissingRecents()
    {
        QTest::keyClicks(FindControl<QLineEdit>(m_main.get(), "Data_URL"), QStringLiteral("u"));
        // The folder does not exist. The save fails with a warning, and the project stays marked
        // as unsaved.
        SaveAs(Path("no/such/folder/p.ini"));
        QVERIFY(WasAsked(TKind::Warning, QStringLiteral("Document saving failed.")));
        QVERIFY(m_main->UnsavedChanges());

        const QString gone = Path("gone.ini");
        SaveAs(gone);
        QVERIFY(!m_main->UnsavedChanges());
        // The file goes behind the program's back, while the history still names it.
        QFile::remove(gone);
        m_prompts->ClearAsked();
        Trigger(TMenuCommand::OpenLastProject);
        QVERIFY(WasAsked(TKind::Warning, QStringLiteral("That file does not exist.")));
        // A missing file is reported but keeps its entry; only clearing the history removes it,
        // and with it the command to open the last project.
        QCOMPARE(HistoryEntries(), QStringList{gone});
        Trigger(TMenuCommand::ClearHistory);
        QVERIFY(HistoryEntries().isEmpty());
        QVERIFY(!m_main->Command(TMenuCommand::OpenLastProject)->isEnabled());
    }
};

LARKSPAN_QTEST_MAIN(TProjectWindowTest)
#include "ProjectWindowTest.moc"
