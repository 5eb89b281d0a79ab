#include "QtTestMain.h"

#include "shell/ScriptedPrompts.h"
#include "shell/ui/UIMain.h"
#include "shell/ui/shared/Console.h"
#include "shell/ui/shared/ConsoleBox.h"
#include "shell/ui/shared/HexView.h"
#include "sockets/ui/PacketListView.h"
#include "sockets/ui/PacketLists.h"
#include "sockets/RequestList.h"


#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTableView>

#include <memory>
#include <thread>

using namespace Larkspan;

namespace {

QStringList BlockTexts(const TConsole& console)
{
    QStringList texts;
    for (QTextBlock block = console.document()->begin(); block.isValid(); block = block.next()) {
        texts.append(block.text());
    }
    return texts;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class SharedWidgetsTest final : public QObject {
    Q_OBJECT

private slots:
    void ConsoleEntryLayout_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("raw");
        QTest::newRow("with title") << QStringLiteral("SERVER") << false;
        QTest::newRow("without title") << QString() << false;
        QTest::newRow("raw") << QString() << true;
    }

    void ConsoleEntryLayout()
    {
        QFETCH(QString, title);
        QFETCH(bool, raw);
        TConsole console;
        console.resize(600, 300);
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        const QColor colour(0xFF, 0x00, 0x00);
        const QDateTime before = QDateTime::currentDateTime();
        if (raw) {
            EditorWrite(&console, QStringLiteral("41 42 43\r\nsecond line"));
        } else {
            EditorWriteLog(&console, title, colour, QStringLiteral("Client connected."));
        }
        const QStringList blocks = BlockTexts(console);
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks[1], QString());
        const QTextBlock block = console.document()->begin();
        const QList<QTextLayout::FormatRange> spans = console.EntryFormats(block);
        if (raw) {
            QCOMPARE(blocks[0], QStringLiteral("41 42 43") + QChar(QChar::LineSeparator) + QStringLiteral("second line"));
            QVERIFY(spans.isEmpty());
            return;
        }
        QString stamp = TConsole::TimeStampText(before.toMSecsSinceEpoch());
        if (!blocks[0].startsWith(stamp)) { // the second may have turned
            stamp = TConsole::TimeStampText(QDateTime::currentMSecsSinceEpoch());
        }
        const QString expected = stamp + u' ' + (title.isEmpty() ? QString() : title + u' ')
                                 + QStringLiteral("Client connected.");
        QCOMPARE(blocks[0], expected);
        QVERIFY(stamp.startsWith(u'[') && stamp.endsWith(u']'));

        QCOMPARE(spans.size(), title.isEmpty() ? 1 : 2);
        QCOMPARE(spans[0].start, 0);
        QCOMPARE(spans[0].length, stamp.size());
        QCOMPARE(spans[0].format.foreground().color(), QColor(Qt::white));
        QCOMPARE(spans[0].format.background().color(), QColor(0x8B, 0x00, 0x8B));
        if (!title.isEmpty()) {
            QCOMPARE(spans[1].start, stamp.size() + 1);
            QCOMPARE(spans[1].length, title.size());
            QCOMPARE(spans[1].format.background().color(), colour);
            QCOMPARE(spans[1].format.foreground().color(),
                     ContrastTextColor(console.palette().color(QPalette::WindowText)));
        }
        // The rest is in the default style, nothing bold; painting lays the spans on.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QCOMPARE(format.foreground().color(), console.palette().color(QPalette::WindowText));
            QCOMPARE(format.background().color(), console.palette().color(QPalette::Base));
            QVERIFY(format.fontWeight() <= QFont::Normal);
        }
        console.viewport()->repaint();
        QCOMPARE(block.layout()->formats().size(), spans.size());
    }

    void ContrastTextColorTable_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark magenta") << QColor(0x8B, 0x00, 0x8B) << QColor(Qt::white);
        QTest::newRow("brightness 64.7 counts as 64") << QColor(0xA5, 0xA5, 0xA5) << QColor(Qt::white);
        QTest::newRow("brightness 65") << QColor(0xA6, 0xA6, 0xA6) << QColor(Qt::black);
        QTest::newRow("orange") << QColor(0xFF, 0x8C, 0x00) << QColor(Qt::white);
        QTest::newRow("yellow") << QColor(0xFF, 0xFF, 0x00) << QColor(Qt::black);
    }

    void ContrastTextColorTable()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, expected);
        QCOMPARE(ContrastTextColor(colour), expected);
    }

    void ConsoleFollowsOnlyWhileTheCaretIsInTheLastFourLines()
    {
        TConsole console;
        console.resize(400, 150);
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        QScrollBar* bar = console.verticalScrollBar();
        for (int i = 0; i < 40; ++i) {
            EditorWriteLog(&console, {}, {}, QStringLiteral("entry %1").arg(i));
        }
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        // Caret placed higher by the user: view and caret stay.
        QTextCursor caret(console.document()->findBlockByNumber(5));
        console.setTextCursor(caret);
        bar->setValue(3);
        for (int i = 0; i < 5; ++i) {
            EditorWriteLog(&console, QStringLiteral("T"), Qt::blue, QStringLiteral("more"));
        }
        QCOMPARE(bar->value(), 3);
        QCOMPARE(console.textCursor().blockNumber(), 5);

        // Caret on the fourth line from the end: the newest line shows again.
        const int lines = console.document()->blockCount();
        console.setTextCursor(QTextCursor(console.document()->findBlockByNumber(lines - TConsole::FollowLines)));
        bar->setValue(0);
        EditorWrite(&console, QStringLiteral("raw"));
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(console.textCursor().blockNumber(), console.document()->blockCount() - 1);

        // One line higher no longer follows.
        const int now = console.document()->blockCount();
        console.setTextCursor(QTextCursor(console.document()->findBlockByNumber(now - TConsole::FollowLines - 1)));
        bar->setValue(1);
        EditorWrite(&console, QStringLiteral("raw"));
        QCOMPARE(bar->value(), 1);
    }

    void ConsoleEntriesFromWorkersArriveInOrderAndClearLogsEmpties()
    {
        TConsoleBox box(QStringLiteral("Server logs"), QStringLiteral("RichEdit1"), QStringLiteral("Button4"));
        box.show();
        TConsole* console = box.Console();
        QCOMPARE(console->objectName(), QStringLiteral("RichEdit1"));
        constexpr int Entries = 300;
        std::thread worker([console] {
            for (int i = 0; i < Entries; ++i) {
                EditorWrite(console, QString::number(i));
            }
        });
        // The entries come in by themselves, a frame's worth at a time.
        QTRY_COMPARE_WITH_TIMEOUT(console->document()->blockCount(), Entries + 1, 30000);
        worker.join();
        const QStringList blocks = BlockTexts(*console);
        for (int i = 0; i < Entries; ++i) {
            QCOMPARE(blocks[i], QString::number(i));
        }
        EditorWriteLog(nullptr, QStringLiteral("T"), Qt::red, QStringLiteral("nobody")); // no console: nothing

        QCOMPARE(box.ClearButton()->text(), QStringLiteral("Clear logs"));
        QTest::mouseClick(box.ClearButton(), Qt::LeftButton);
        QCOMPARE(console->document()->blockCount(), 1);
        QVERIFY(console->toPlainText().isEmpty());
    }

    void HexViewRowsFollowTheWidth_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rowBytes");
        QTest::newRow("list, narrow") << 4 << 100 << 4;
        QTest::newRow("list, 380") << 4 << 380 << 10;
        QTest::newRow("list, 797") << 4 << 797 << 20;
        QTest::newRow("response, narrow") << 16 << 300 << 16;
        QTest::newRow("response, 760") << 16 << 760 << 20;
    }

    void HexViewRowsFollowTheWidth()
    {
        QFETCH(int, minimum);
        QFETCH(int, width);
        QFETCH(int, rowBytes);
        THexView view;
        view.SetRowRule(THexView::DefaultDivisor, minimum);
        view.SetData(QByteArray(1000, 'A'));
        view.resize(width, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.RowBytes(), rowBytes);
        QCOMPARE(view.RowCount(), (1000 + rowBytes - 1) / rowBytes);
        view.ScrollToEnd();
        QCOMPARE(view.TopRow() + view.VisibleRows(), view.RowCount());
    }

    void HexViewRowText()
    {
        THexView view;
        view.resize(100, 200); // four bytes a row
        view.SetData(QByteArray::fromHex("414200ff7e"));
        QCOMPARE(view.RowText(0), QStringLiteral("00000000  41 42 00 ff  AB.."));
        QCOMPARE(view.RowText(1), QStringLiteral("00000004  7e           ~"));
    }

    void DoubleClickShowsTheRowsPacketAndBackReturns()
    {
        TScriptedPrompts prompts;
        TRequestList list(TRequestList::TRowKind::Plain);
        TPacketListView view(list, prompts, QStringLiteral("ListView3"), QStringLiteral("ATBinHex1"));
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        list.Recieve(QByteArray("record 0"));
        list.Sent(QByteArray("record 1"));
        list.Recieve(QByteArray("record 2"));
        list.Flush();
        QTableView* tree = view.List();
        QCOMPARE(tree->objectName(), QStringLiteral("ListView3"));

        // No row selected: nothing happens.
        view.ShowSelectedPacket();
        QVERIFY(!view.HexShown());

        const QModelIndex bottom = list.index(2, TRequestList::ColumnTime);
        const QPoint at = tree->visualRect(bottom).center();
        // A double-click as the window system delivers it: press, release, then the double press.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(view.HexShown());
        QCOMPARE(view.HexView()->Data(), QByteArray("record 0"));
        QCOMPARE(view.HexView()->objectName(), QStringLiteral("ATBinHex1"));
        QCOMPARE(view.HexView()->RowBytes(), std::max(4, view.HexView()->width() / 38));

        QTest::mouseClick(view.BackButton(), Qt::LeftButton);
        QVERIFY(!view.HexShown());
        QVERIFY(tree->isVisible());
    }

    void ExportWritesEveryPacketOldestFirstAndSparesTheFilesBeside()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString victim = dir.filePath(QStringLiteral("victim.txt"));
        WriteFile(victim, "keep me");
        TScriptedPrompts prompts;
        TRequestList list(TRequestList::TRowKind::WithHost);
        TPacketListView view(list, prompts, QStringLiteral("ListView4"), QStringLiteral("ATBinHex2"));
        list.Recieve(QByteArray("ab"), QStringLiteral("10.1.1.1"), 80);
        list.Sent(QByteArray("cd"), QStringLiteral("10.1.1.1"), 80);

        const QString csv = dir.filePath(QStringLiteral("out.csv"));
        prompts.AnswerText(csv);
        view.ExportPackets();
        const QList<QByteArray> lines = ReadFile(csv).split('\n');
        QCOMPARE(lines.size(), 4); // header, two packets, the end
        QVERIFY(lines[1].contains(",RECIEVE,10.1.1.1:80,2,6162"));
        QVERIFY(lines[2].contains(",SEND,10.1.1.1:80,2,6364"));

        const QString dump = dir.filePath(QStringLiteral("out.txt"));
        prompts.AnswerText(dump);
        view.ExportPackets();
        QVERIFY(ReadFile(dump).contains("00000000  61 62"));

        prompts.AnswerCancel();
        view.ExportPackets();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QCOMPARE(ReadFile(victim), QByteArray("keep me"));

        // A folder cannot be written: the user is told.
        prompts.AnswerText(dir.path());
        view.ExportPackets();
        QCOMPARE(prompts.Asked().back().kind, TScriptedPrompts::TKind::Warning);
        QVERIFY(prompts.Asked().back().text.startsWith(QStringLiteral("Could not export the packets.")));
    }

    void CopyAsHexTakesTheSelectedRowsOldestFirst()
    {
        TScriptedPrompts prompts;
        TRequestList list(TRequestList::TRowKind::Plain);
        TPacketListView view(list, prompts, QStringLiteral("ListView5"), QStringLiteral("ATBinHex3"));
        list.Recieve(QByteArray::fromHex("00"));
        list.Recieve(QByteArray::fromHex("0102"));
        list.Recieve(QByteArray::fromHex("ff"));
        list.Flush();
        QItemSelectionModel* selection = view.List()->selectionModel();
        selection->select(list.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(list.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.CopySelectedAsHex();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("00\nff"));
    }

    void MainWindowHoldsTheFivePacketListsAndStopsToolsWhenClosing()
    {
        TScriptedPrompts prompts;
        auto main = std::make_unique<TMain>(&prompts);
        CreatePacketLists(*main);
        const std::pair<TToolTab, TRequestList::TRowKind> expected[] = {
            {TToolTab::TcpServer, TRequestList::TRowKind::WithHost},
            {TToolTab::UdpServer, TRequestList::TRowKind::WithHost},
            {TToolTab::TcpClient, TRequestList::TRowKind::Plain},
            {TToolTab::UdpClient, TRequestList::TRowKind::Plain},
            {TToolTab::WebSockets, TRequestList::TRowKind::Plain},
        };
        for (const auto& [tab, kind] : expected) {
            QVERIFY(main->RequestList(tab) != nullptr);
            QCOMPARE(main->RequestList(tab)->RowKind(), kind);
        }
        QVERIFY(main->RequestList(TToolTab::Http) == nullptr);

        QStringList ran;
        main->StopAllRegistry().Register(TStopAll::TStage::StopServers, [&ran] { ran.append(QStringLiteral("servers")); });
        main->StopAllRegistry().Register(TStopAll::TStage::StopScanner, [&ran] { ran.append(QStringLiteral("scanner")); });
        main->StopAll();
        QCOMPARE(ran, QStringList{QStringLiteral("scanner")});

        main->StopAllRegistry().SetNetworkToolsUsed(true);
        main->show();
        QVERIFY(main->close());
        QCOMPARE(ran, (QStringList{QStringLiteral("scanner"), QStringLiteral("servers"), QStringLiteral("scanner")}));
        QVERIFY(!main->StopAllRegistry().NetworkToolsUsed());
    }
};

LARKSPAN_QTEST_MAIN(SharedWidgetsTest)
#include "SharedWidgetsTest.moc"
