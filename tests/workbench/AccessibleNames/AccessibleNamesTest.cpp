// Every control a user fills in or picks from is found by its caption: a
// screen reader names it by what the label says, never by the value it holds.

#include "QtTestMain.h"

#include "discovery/ui/PortScanTab.h"
#include "discovery/ui/UPnPTab.h"
#include "http/ui/HttpTab.h"
#include "http/ui/ResponseArea.h"
#include "IdleGateway.h"
#include "shell/ScriptedPrompts.h"
#include "shell/ui/ActivityLog.h"
#include "shell/ui/CategoryStack.h"
#include "shell/ui/MainLayout.h"
#include "shell/ui/UIAbout.h"
#include "shell/ui/UIActionWait.h"
#include "shell/ui/UILogs.h"
#include "shell/ui/UIMain.h"
#include "shell/ui/UISettings.h"
#include "shell/ui/UISources.h"
#include "shell/ui/UISplashScreen.h"
#include "sockets/ui/PacketLists.h"
#include "sockets/ui/TCPClientTab.h"
#include "sockets/ui/TCPServerTab.h"
#include "sockets/ui/UDPClientTab.h"
#include "sockets/ui/UDPServerTab.h"
#include "sockets/ui/WebSocketTab.h"
#include "sockets/ui/UIAwaitConnect.h"
#include "sockets/ui/UIServerReply.h"
#include "tools/ui/UIEditor.h"
#include "tools/ui/UINewVersion.h"

#include <Qsci/qsciscintillabase.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>

#include <memory>

using namespace Larkspan;

namespace {

// The controls that hold a value of their own: fields, number boxes, combo
// boxes, lists and editors. Parts of another control (a combo box's list or
// field, a number box's field, a list's header) are named through it.
bool HoldsAValue(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) != nullptr || qobject_cast<const QAbstractSpinBox*>(up) != nullptr) {
            return false;
        }
    }
    if (qobject_cast<const QHeaderView*>(widget) != nullptr) {
        return false;
    }
    return qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QLineEdit*>(widget) != nullptr
           || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr
           || qobject_cast<const QAbstractItemView*>(widget) != nullptr
           || qobject_cast<const QPlainTextEdit*>(widget) != nullptr
           || qobject_cast<const QTextEdit*>(widget) != nullptr
           || qobject_cast<const QsciScintillaBase*>(widget) != nullptr
           // Views drawn by the program itself (the hex views), not a column of panels.
           || (qobject_cast<const QAbstractScrollArea*>(widget) != nullptr
               && qobject_cast<const QScrollArea*>(widget) == nullptr);
}

// What the control holds, as far as it can be told apart from its name.
QString CurrentValue(QWidget* widget, QAccessibleInterface* accessible)
{
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->currentText();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        return spin->text();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        return plain->toPlainText();
    }
    if (auto* text = qobject_cast<QTextEdit*>(widget)) {
        return text->toPlainText();
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        return view->currentIndex().data().toString();
    }
    return accessible->text(QAccessible::Value);
}

QString Describe(const QWidget* widget)
{
    return QStringLiteral("%1 \"%2\" in %3")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
             widget->window()->objectName().isEmpty() ? widget->window()->windowTitle() : widget->window()->objectName());
}

} // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;
    LarkspanTest::TIdleGateway m_gateway;
    QStringList m_faults;
    int m_checked = 0;

    // Records every value-holding control of `root` whose accessible name is
    // empty or just its value.
    void Walk(QWidget* root)
    {
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* widget : widgets) {
            if (!HoldsAValue(widget)) {
                continue;
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            if (accessible == nullptr) {
                m_faults << Describe(widget) + QStringLiteral(": no accessible interface");
                continue;
            }
            ++m_checked;
            const QString name = accessible->text(QAccessible::Name).trimmed();
            const QString value = CurrentValue(widget, accessible).trimmed();
            if (name.isEmpty()) {
                m_faults << Describe(widget) + QStringLiteral(": no accessible name");
            } else if (!value.isEmpty() && name == value) {
                m_faults << Describe(widget) + QStringLiteral(": named by its value \"%1\"").arg(value);
            }
        }
    }

    void AddTabs()
    {
        auto* httpArea = m_main->WorkArea(TToolTab::Http);
        auto* http = new THttpTab(*m_main, static_cast<TCategoryStack*>(m_main->ConfigColumn(TToolTab::Http)), httpArea);
        httpArea->layout()->addWidget(http);
        // The response views are made when first shown.
        for (int view = 0; view < TResponseArea::ViewCount; ++view) {
            http->Response()->SetResponseView(view);
        }
        http->Response()->SentHeadersView();
        http->Response()->HeadersView();
        auto* tcpArea = m_main->WorkArea(TToolTab::TcpServer);
        tcpArea->layout()->addWidget(new TTCPServerTab(*m_main, m_main->StopAllRegistry(),
                                                       *m_main->RequestList(TToolTab::TcpServer),
                                                       m_main->ConfigPanels(TToolTab::TcpServer), tcpArea));
        AddSocketTab<TUDPServerTab>(TToolTab::UdpServer);
        AddSocketTab<TTCPClientTab>(TToolTab::TcpClient);
        AddSocketTab<TUDPClientTab>(TToolTab::UdpClient);
        AddSocketTab<TWebSocketTab>(TToolTab::WebSockets);
        auto* upnpArea = m_main->WorkArea(TToolTab::Upnp);
        upnpArea->layout()->addWidget(
            new TUPnPTab(*m_main, m_gateway, m_main->ConfigPanels(TToolTab::Upnp), upnpArea));
        auto* scanArea = m_main->WorkArea(TToolTab::PortScanner);
        scanArea->layout()->addWidget(new TPortScanTab(*m_main, m_main->StopAllRegistry(),
                                                       [this] { return &m_main->MacVendorTable(); },
                                                       m_main->ConfigPanels(TToolTab::PortScanner), scanArea));
    }

    template <typename TTab>
    void AddSocketTab(TToolTab tab)
    {
        auto* area = m_main->WorkArea(tab);
        area->layout()->addWidget(new TTab(*m_main, m_main->StopAllRegistry(), *m_main->RequestList(tab),
                                           m_main->ConfigPanels(tab), area));
    }

    void ExpectNoFaults(int atLeast)
    {
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(u'\n')));
        QVERIFY2(m_checked >= atLeast, qPrintable(QStringLiteral("only %1 controls checked").arg(m_checked)));
    }

private slots:
    void init()
    {
        m_faults.clear();
        m_checked = 0;
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        CreatePacketLists(*m_main);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        // Tools stop before the window frees their packet lists.
        m_main->StopAll();
        m_main.reset();
        m_prompts.reset();
    }

    // The check itself: a combo box keeps its caption as name and its item
    // as value, which Qt's own interface mixes up on Linux.
    void aComboBoxIsNamedByItsCaption()
    {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* named = new QComboBox(&host);
        named->addItems({QStringLiteral("Ignore"), QStringLiteral("Log")});
        named->setAccessibleName(QStringLiteral("Default client data read action"));
        auto* unnamed = new QComboBox(&host);
        unnamed->addItem(QStringLiteral("Ignore"));
        layout->addWidget(named);
        layout->addWidget(unnamed);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(named);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Default client data read action"));
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("Ignore"));
        QCOMPARE(accessible->role(), QAccessible::ComboBox);
        QCOMPARE(accessible->childCount(), 1);
        Walk(&host);
        QCOMPARE(m_faults.size(), 1); // the walk finds the box without caption
        QVERIFY(m_faults.first().contains(QStringLiteral("named by its value \"Ignore\"")));
    }

    void everyTabNamesItsControls()
    {
        AddTabs();
        for (int tab = 0; tab < m_main->ToolTabs()->count(); ++tab) {
            m_main->ToolTabs()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
        }
        Walk(m_main.get());
        ExpectNoFaults(30);
    }

    void everyWindowNamesItsControls()
    {
        const auto log = [](const QString&, TLogLevel) {};
        {
            TFormSettings settings(*m_main);
            Walk(&settings);
        }
        m_main->Command(TMenuCommand::LogViewer)->trigger();
        QTRY_VERIFY(m_main->findChild<TFormLogsViewer*>() != nullptr);
        Walk(m_main->findChild<TFormLogsViewer*>());
        {
            TFormAbout about(log, m_main.get());
            Walk(&about);
            TFormSources sources(log, m_main.get());
            Walk(&sources);
        }
        {
            TFormEditor editor(*m_main, m_main->WindowLayout()->EditorMenu(), m_main.get());
            Walk(&editor);
        }
        {
            TFormNewVersion offer(*m_main, {Tamb::TVersion::Create(1, 5, 0, 0), Tamb::TVersion::Create(2, 0, 0, 0), {}},
                                  m_main.get());
            Walk(&offer);
        }
        {
            TFormServerReply reply(QByteArrayLiteral("hello"), TPeer{QStringLiteral("127.0.0.1"), 4000, false},
                                   m_main.get());
            Walk(&reply);
            TFormAwaitConnect await(m_main.get());
            Walk(&await);
        }
        {
            TFormSplashScreen splash;
            Walk(&splash);
        }
        const QWidgetList before = QApplication::topLevelWidgets();
        m_main->PleaseWait().Open(QStringLiteral("Checking"), QStringLiteral("Now checking"), 0.5, true);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && !before.contains(window)) {
                Walk(window);
            }
        }
        m_main->PleaseWait().Close();
        bool walked = false;
        TFormActionWait::Open(
            m_main.get(), QStringLiteral("Waiting"), QStringLiteral("For the test"),
            [&](bool& resolved) {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (auto* wait = qobject_cast<TFormActionWait*>(window); wait != nullptr && wait->isVisible()) {
                        Walk(wait);
                        walked = true;
                    }
                }
                resolved = true;
            },
            [] {});
        QVERIFY(walked);
        ExpectNoFaults(8);
    }
};

LARKSPAN_QTEST_MAIN(AccessibleNamesTest)
#include "AccessibleNamesTest.moc"
