/*
 * Tests the viewer window and its text view at two levels. Some tests fill m_store and open a
 * TFormLogsViewer on it themselves, which gives them fixed times and full control over when the
 * viewer reads the store. The others use a local TActivityLog, which has its own store, opens the
 * viewer and keeps it and the counter label up to date, also for adds from worker threads. Entries
 * are shown newest first, one text block per entry, so the first line is the last one added.
 */
#include "QtTestMain.h"

#include "shell/ui/ActivityLog.h"
#include "shell/ui/LogView.h"
#include "shell/ui/UILogs.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace Larkspan;

namespace {

// Returns one string per text block. An empty document still has one empty block, so an empty
// viewer is handled first; otherwise it would yield a list with one empty line.
QStringList Lines(const TFormLogsViewer& viewer)
{
    QStringList lines;
    if (viewer.View()->LineCount() == 0) {
        return lines;
    }
    for (QTextBlock block = viewer.View()->document()->begin(); block.isValid(); block = block.next()) {
        lines.append(block.text());
    }
    return lines;
}

struct TSpan {
    QString Text;
    QColor Foreground;
    QColor Background;
};

QList<TSpan> Spans(const QTextBlock& block)
{
    QList<TSpan> spans;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        spans.append({fragment.text(), format.foreground().color(), format.background().color()});
    }
    return spans;
}

// Clicks a choice on its indicator, where a user would.
void Choose(QRadioButton* choice)
{
    // A failed QVERIFY leaves just this helper. The test is marked as failed, but its caller
    // carries on.
    QVERIFY(choice != nullptr);
    // The default click point is the middle of the widget, which can lie outside the clickable
    // part of a radio button that is wider than its text. The indicator sits at the left edge, so
    // a point 8 pixels in and halfway down hits it.
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
}

// Gives a fixed day at 14:minute:30, so entries can be told apart by minute and the expected texts
// don't depend on the clock.
QDateTime At(int minute)
{
    return QDateTime(QDate(2024, 3, 9), QTime(14, minute, 30));
}

} // namespace

class LogsViewerTest final : public QObject {
    Q_OBJECT

private:
    QWidget* m_main = nullptr;
    std::unique_ptr<TLogStore> m_store;
    // Becomes null by itself if the viewer is closed or deleted during a test, which keeps the
    // delete in cleanup() valid.
    QPointer<TFormLogsViewer> m_viewer;

    // Adds three errors, one warning and two infos with rising times. The filter tests depend on
    // these counts and on "request" occurring in an error twice, in the warning once and in an
    // info once.
    void Fill()
    {
        m_store->Add(TLogData{TLogLevel::Error, At(1), QStringLiteral("Request to example.org failed")});
        m_store->Add(TLogData{TLogLevel::Warning, At(2), QStringLiteral("Slow request")});
        m_store->Add(TLogData{TLogLevel::Info, At(3), QStringLiteral("Request finalised.")});
        m_store->Add(TLogData{TLogLevel::Error, At(4), QStringLiteral("Socket closed")});
        m_store->Add(TLogData{TLogLevel::Error, At(5), QStringLiteral("second REQUEST failed")});
        m_store->Add(TLogData{TLogLevel::Info, At(6), QStringLiteral("Not-Found!")});
    }

    void OpenViewer()
    {
        // The viewer works on m_store by reference and is a child of m_main. No TActivityLog
        // stands between them here, so a test that adds to m_store afterwards calls ShowNewLogs or
        // ReloadLogs itself.
        m_viewer = new TFormLogsViewer(*m_store, m_main);
        m_viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_viewer));
    }

    // Looks a control up by type and object name. A missing one stops the whole run, because
    // QVERIFY can't return from a function with a result and the callers use the pointer
    // unchecked.
    template <class T>
    T* Find(const char* name)
    {
        auto* found = m_viewer->findChild<T*>(QLatin1String(name));
        if (found == nullptr) {
            qFatal("control %s missing", name);
        }
        return found;
    }

    // Replaces the whole keyword and presses Return, since the filter is applied by the key and
    // not by the change of text.
    void Search(const QString& keyword)
    {
        auto* box = Find<QLineEdit>("SearchBox");
        box->setText(keyword);
        QTest::keyClick(box, Qt::Key_Return);
    }

    void EchoDate(bool on) { Find<QCheckBox>("EchoDate")->setChecked(on); }

private slots:
    void init()
    {
        m_main = new QWidget;
        m_main->resize(900, 600);
        m_main->show();
        m_store = std::make_unique<TLogStore>();
    }

    void cleanup()
    {
        // The viewer refers to the store and is a child of m_main, so it is deleted first and the
        // store last. Deleting a null pointer is harmless when no viewer was opened.
        delete m_viewer.data();
        delete m_main;
        m_main = nullptr;
        m_store.reset();
    }

    void windowAtStart()
    {
        Fill();
        OpenViewer();
        QCOMPARE(m_viewer->windowTitle(), QStringLiteral("Logs Viewer"));
        QCOMPARE(m_viewer->size(), QSize(764, 392));
        QCOMPARE(m_viewer->minimumSize(), QSize(300, 100));
        QVERIFY(m_viewer->windowFlags().testFlag(Qt::Tool));
        QVERIFY(Find<QRadioButton>("ShowAll")->isChecked());
        QVERIFY(Find<QCheckBox>("EchoDate")->isChecked());
        QCOMPARE(Find<QLineEdit>("SearchBox")->placeholderText(), QStringLiteral("Search for..."));
        QCOMPARE(Find<QPushButton>("ClearLogs")->text(), QStringLiteral("Clear logs"));
        QVERIFY(m_viewer->View()->isReadOnly());
        QCOMPARE(m_viewer->View()->font().pixelSize(), 16);
        QCOMPARE(m_viewer->View()->Margin()->width(), 39);
        QCOMPARE(m_viewer->View()->LineCount(), 6);
    }

    void echoDateOnAndOff()
    {
        Fill();
        OpenViewer();
        // The expected date comes from EchoDateText itself, so the test holds in any locale. At(6)
        // is the newest entry and stands on the first line, At(1) on the last.
        const QString date = TLogView::EchoDateText(At(6));
        QVERIFY(!date.isEmpty());
        QCOMPARE(Lines(*m_viewer).first(), QStringLiteral("[%1] [INFO] Not-Found!").arg(date));
        QCOMPARE(Lines(*m_viewer).last(),
                 QStringLiteral("[%1] [ERROR] Request to example.org failed").arg(TLogView::EchoDateText(At(1))));

        // The lines already shown must change at once when the box is switched, without a new
        // entry or a reload by the test.
        EchoDate(false);
        QCOMPARE(Lines(*m_viewer),
                 (QStringList{QStringLiteral("[INFO] Not-Found!"), QStringLiteral("[ERROR] second REQUEST failed"),
                              QStringLiteral("[ERROR] Socket closed"), QStringLiteral("[INFO] Request finalised."),
                              QStringLiteral("[WARN] Slow request"),
                              QStringLiteral("[ERROR] Request to example.org failed")}));
        EchoDate(true);
        QVERIFY(Lines(*m_viewer).first().startsWith(QStringLiteral("[%1] ").arg(date)));
    }

    void echoDateUsesTheLocale()
    {
        const QDateTime time = At(7);
        const QString text = TLogView::EchoDateText(time);
        QVERIFY(text.contains(QLocale().toString(time.date(), QLocale::ShortFormat)));
        // At(7) is 14:07:30, so neither the hour nor the minute can supply the 30.
        QVERIFY(text.contains(QStringLiteral("30"))); // seconds are shown
    }

    void tagsAndColours()
    {
        m_store->Add(TLogData{TLogLevel::Error, At(1), QStringLiteral("bad")});
        m_store->Add(TLogData{TLogLevel::Warning, At(2), QStringLiteral("odd")});
        m_store->Add(TLogData{TLogLevel::Info, At(3), QStringLiteral("fine")});
        OpenViewer();
        TLogView* view = m_viewer->View();
        // repaint() paints immediately instead of queueing an update, so the layouts compared
        // below have already been through a paint.
        view->viewport()->repaint();
        const QPalette& pal = view->palette();
        const QColor white(Qt::white);
        const struct {
            QString tag;
            QColor colour;
            QString message;
        } expected[] = {
            {QStringLiteral("[INFO]"), QColor(0, 191, 255), QStringLiteral(" fine")},
            {QStringLiteral("[WARN]"), QColor(255, 165, 0), QStringLiteral(" odd")},
            {QStringLiteral("[ERROR]"), QColor(255, 0, 0), QStringLiteral(" bad")},
        };
        QTextBlock block = view->document()->begin();
        for (const auto& e : expected) {
            const QString text = block.text();
            // With dates on there are two ranges, the date in brackets and then the level tag. The
            // space between them and the message itself belong to neither.
            const QList<QTextLayout::FormatRange> ranges = view->EntryFormats(block);
            QCOMPARE(ranges.size(), 2);
            const QString date = text.mid(ranges[0].start, ranges[0].length);
            QVERIFY(date.startsWith(u'[') && date.endsWith(u']'));
            QCOMPARE(ranges[0].start, 0);
            QCOMPARE(ranges[0].format.foreground().color(), white);
            QCOMPARE(ranges[0].format.background().color(), QColor(139, 0, 139));
            // The first range starts at 0, so its length is also the index of the character right
            // after it.
            QCOMPARE(text.mid(ranges[0].length, 1), QStringLiteral(" ")); // in the normal style
            QCOMPARE(text.mid(ranges[1].start, ranges[1].length), e.tag);
            QCOMPARE(ranges[1].format.foreground().color(), white);
            QCOMPARE(ranges[1].format.background().color(), e.colour);
            QCOMPARE(text.mid(ranges[1].start + ranges[1].length), e.message);
            // The painted layout carries exactly these spans.
            QCOMPARE(block.layout()->formats().size(), ranges.size());
            for (int i = 0; i < ranges.size(); ++i) {
                QCOMPARE(block.layout()->formats()[i].start, ranges[i].start);
                QCOMPARE(block.layout()->formats()[i].length, ranges[i].length);
                QCOMPARE(block.layout()->formats()[i].format, ranges[i].format);
            }
            // Everything else is the normal style.
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QCOMPARE(format.foreground().color(), pal.color(QPalette::WindowText));
                QCOMPARE(format.background().color(), pal.color(QPalette::Base));
            }
            block = block.next();
        }
        QVERIFY(!block.isValid()); // no empty line after the oldest entry

        // Without the date the tag is the only range and moves to the start of the line. A range
        // left over from the earlier paint would make the layout's count differ from 1.
        EchoDate(false);
        view->viewport()->repaint();
        const QTextBlock top = view->document()->begin();
        const QList<QTextLayout::FormatRange> ranges = view->EntryFormats(top);
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges[0].start, 0);
        QCOMPARE(top.text().mid(0, ranges[0].length), QStringLiteral("[INFO]"));
        QCOMPARE(ranges[0].format.background().color(), QColor(0, 191, 255));
        QCOMPARE(top.layout()->formats().size(), 1);
    }

    void multiLineMessagesStayOneEntry()
    {
        // A "\r\n" pair and a single "\n" each become one line separator, which breaks the line
        // inside a block without starting a new one. Three lines of text therefore stay one entry
        // with one number.
        m_store->Add(TLogData{TLogLevel::Error, At(1), QStringLiteral("first\r\nsecond\nthird")});
        m_store->Add(TLogData{TLogLevel::Info, At(2), QStringLiteral("single")});
        OpenViewer();
        EchoDate(false);
        QCOMPARE(m_viewer->View()->LineCount(), 2);
        const QString expected = QStringLiteral("[ERROR] first") + QChar(QChar::LineSeparator) +
                                 QStringLiteral("second") + QChar(QChar::LineSeparator) + QStringLiteral("third");
        QCOMPARE(Lines(*m_viewer).last(), expected);
        // The oldest entry is the last block, and its first range must cover the seven characters
        // of "[ERROR]". If the message had been split, the last block would hold a piece without a
        // tag.
        QCOMPARE(m_viewer->View()->EntryFormats(m_viewer->View()->document()->lastBlock()).first().length, 7);
    }

    void frameMarksInMessagesStayOneEntry()
    {
        // Qt's text document uses these two characters internally to mark frames, and inserting
        // text that contains them would start new blocks. One entry would then take up several
        // lines and upset the numbering.
        const QString marked = QStringLiteral("a") + QChar(0xFDD0) + QStringLiteral("b") + QChar(0xFDD1);
        m_store->Add(TLogData{TLogLevel::Error, At(1), marked});
        m_store->Add(TLogData{TLogLevel::Info, At(2), QStringLiteral("later")});
        OpenViewer();
        EchoDate(false);
        QCOMPARE(m_viewer->View()->LineCount(), 2);
        QCOMPARE(Lines(*m_viewer).first(), QStringLiteral("[INFO] later"));
        // Added while the viewer is open, on top of what it shows.
        m_store->Add(TLogData{TLogLevel::Warning, At(3), marked});
        m_viewer->ShowNewLogs();
        QCOMPARE(m_viewer->View()->LineCount(), 3);
        const QTextBlock last = m_viewer->View()->document()->lastBlock();
        // The oldest entry must still be the last block and begin with its tag after the insertion
        // above it.
        QCOMPARE(last.text().left(7), QStringLiteral("[ERROR]"));
        QCOMPARE(m_viewer->View()->EntryFormats(last).first().length, 7);
    }

    void newEntriesOnTopKeepEveryLineStyled()
    {
        // A null label is passed where a test has no interest in the counters; the log works
        // without one.
        TActivityLog log(m_main, nullptr);
        log.Add(QStringLiteral("old error"), TLogLevel::Error);
        log.ShowViewer();
        TLogView* view = log.Viewer()->View();
        QVERIFY(QTest::qWaitForWindowExposed(log.Viewer()));
        // Paints the old line once before anything is inserted above it, so the second paint has
        // to style the new lines and leave the old one, now pushed down, with its own colours.
        view->viewport()->repaint();
        log.Add(QStringLiteral("new warning"), TLogLevel::Warning);
        log.Add(QStringLiteral("newest info"), TLogLevel::Info);
        view->viewport()->repaint();
        // From top to bottom, newest first. Each block is checked against its own level, which
        // would catch formats that stayed at a position instead of moving with their line.
        const TLogLevel levels[] = {TLogLevel::Info, TLogLevel::Warning, TLogLevel::Error};
        QTextBlock block = view->document()->begin();
        for (const TLogLevel level : levels) {
            const QList<QTextLayout::FormatRange> ranges = view->EntryFormats(block);
            QCOMPARE(ranges.size(), 2);
            QCOMPARE(block.text().mid(ranges[1].start, ranges[1].length), TLogView::LevelTag(level));
            QCOMPARE(ranges[1].format.background().color(), TLogView::LevelColour(level));
            QCOMPARE(block.layout()->formats().size(), 2);
            QCOMPARE(block.layout()->formats()[1].format.background().color(), TLogView::LevelColour(level));
            block = block.next();
        }
    }

    void levelAndKeywordFilters()
    {
        Fill();
        OpenViewer();
        EchoDate(false);
        Choose(Find<QRadioButton>("ShowErrors"));
        // Choosing a button applies its level at once, with no Return key. Three of the six
        // entries are errors.
        QCOMPARE(m_viewer->LevelMask(), 1);
        QCOMPARE(Lines(*m_viewer).size(), 3);

        // Keyword and level apply together: "Socket closed" drops out for the keyword, while "Slow
        // request" and "Request finalised." are kept out by the level.
        Search(QStringLiteral("request"));
        QCOMPARE(Lines(*m_viewer), (QStringList{QStringLiteral("[ERROR] second REQUEST failed"),
                                                QStringLiteral("[ERROR] Request to example.org failed")}));

        // The keyword "request" stays in force when the level changes, so each level shows its own
        // matches.
        Choose(Find<QRadioButton>("ShowWarnings"));
        QCOMPARE(Lines(*m_viewer), QStringList{QStringLiteral("[WARN] Slow request")});

        Choose(Find<QRadioButton>("ShowInfo"));
        QCOMPARE(Lines(*m_viewer), QStringList{QStringLiteral("[INFO] Request finalised.")});

        Choose(Find<QRadioButton>("ShowAll"));
        // The keyword is normalised before use: "  NOT found " becomes "notfound", and so does the
        // message "Not-Found!".
        Search(QStringLiteral("  NOT found "));
        QCOMPARE(m_viewer->LogFilter(), QStringLiteral("notfound"));
        QCOMPARE(Lines(*m_viewer), QStringList{QStringLiteral("[INFO] Not-Found!")});

        // Punctuation alone normalises to an empty keyword, so all six entries return.
        Search(QStringLiteral("?!..."));
        QCOMPARE(Lines(*m_viewer).size(), 6);
    }

    void typingAloneDoesNotFilter()
    {
        Fill();
        OpenViewer();
        QTest::keyClicks(Find<QLineEdit>("SearchBox"), QStringLiteral("socket"));
        QCOMPARE(Lines(*m_viewer).size(), 6);
        // Enter on the number pad must work like Return, which Search() uses. One entry, "Socket
        // closed", matches.
        QTest::keyClick(Find<QLineEdit>("SearchBox"), Qt::Key_Enter);
        QCOMPARE(Lines(*m_viewer).size(), 1);
    }

    void marginNumbering()
    {
        // The number is the count less the line's index from the top: 10 - 0 = 10 for the newest
        // and 10 - 9 = 1 for the oldest. An entry thus keeps its number when newer ones arrive
        // above it.
        QCOMPARE(TLogView::LineNumber(10, 0), 10);
        QCOMPARE(TLogView::LineNumber(10, 9), 1);
        QCOMPARE(TLogView::LineNumber(1, 0), 1);

        for (int i = 0; i < 120; ++i) {
            m_store->Add(QStringLiteral("entry %1").arg(i), TLogLevel::Info);
        }
        OpenViewer();
        TLogView* view = m_viewer->View();
        // Rows are reported for the visible part, so their number depends on the window and font.
        // The checks compare neighbouring rows instead of expecting an exact count.
        const QList<TLogView::TMarginRow> rows = view->MarginRows();
        QVERIFY(rows.size() > 3);
        QCOMPARE(rows.first().Number, 120);
        QVERIFY(rows.first().HoldsCaret); // the caret starts on the newest entry
        // Going down, the numbers fall by one and the rows lie lower, and no row after the first
        // may claim the caret.
        for (int i = 1; i < rows.size(); ++i) {
            QCOMPARE(rows[i].Number, rows[i - 1].Number - 1);
            QVERIFY(rows[i].Rect.top() > rows[i - 1].Rect.top());
            QVERIFY(!rows[i].HoldsCaret);
        }
        QVERIFY(rows.size() < 120); // only what fits is painted
    }

    // 98,300 entries: the top number needs five digits and gets them all.
    void marginFitsTheHighestNumber()
    {
        // Opened while empty, so the margin begins at its standard width and has to grow when the
        // entries come in.
        OpenViewer();
        TLogView* view = m_viewer->View();
        QCOMPARE(view->Margin()->width(), int(TLogView::MarginWidth));
        for (int i = 0; i < 98300; ++i) {
            m_store->Add(TLogData{TLogLevel::Info, At(1), QStringLiteral("entry %1").arg(i)});
        }
        // The entries went straight into the store, so the viewer is told to read it afresh.
        m_viewer->ReloadLogs();
        QCOMPARE(view->MarginRows().first().Number, 98300);
        // Measured with the view's own font, so the check fits whatever font the platform
        // supplies. The margin must leave two pixels beyond the digits.
        const int digits = view->fontMetrics().horizontalAdvance(QStringLiteral("98300"));
        QVERIFY2(view->Margin()->width() >= digits + 2,
                 qPrintable(QStringLiteral("%1 < %2").arg(view->Margin()->width()).arg(digits + 2)));
        // The text area must begin where the margin ends. If the margin grew alone, it would cover
        // the start of every line.
        QCOMPARE(view->viewport()->x(), view->Margin()->width() + view->Margin()->x());
    }

    void emptyViewHasNoNumbers()
    {
        OpenViewer();
        // The empty document still holds one block, but that is not an entry, so it is neither
        // counted nor numbered.
        QCOMPARE(m_viewer->View()->LineCount(), 0);
        QVERIFY(m_viewer->View()->MarginRows().isEmpty());
    }

    void wheelScrollsByPixels()
    {
        // A notch of 120 units moves 6 pixels, and turning down gives a positive distance. A part
        // of a notch is cut to whole pixels: 30 * 6 / 120 is 1.5 and becomes 1.
        QCOMPARE(TLogView::WheelPixels(-120), 6);
        QCOMPARE(TLogView::WheelPixels(120), -6);
        QCOMPARE(TLogView::WheelPixels(-240), 12);
        QCOMPARE(TLogView::WheelPixels(-30), 1);

        for (int i = 0; i < 300; ++i) {
            m_store->Add(QStringLiteral("entry %1").arg(i), TLogLevel::Warning);
        }
        OpenViewer();
        TLogView* view = m_viewer->View();
        const int lineHeight = view->fontMetrics().lineSpacing();
        constexpr int Notches = 20;
        // A notch of 6 pixels is less than one line of text, so the view has to add the distances
        // up from event to event. Rounding each one to whole lines would not scroll at all.
        for (int i = 0; i < Notches; ++i) {
            const QPointF at(20, 20);
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
            // An accepted event is not passed on to the parent widget.
            QVERIFY(wheel.isAccepted());
        }
        // Twenty notches make 120 pixels. With a line height of 19, for example, that is 6 whole
        // lines, and the top number is 300 - 6 = 294.
        const int expectedLines = Notches * 6 / lineHeight;
        // With an expected value of 0 the comparisons below would pass without any scrolling.
        QVERIFY(expectedLines > 0);
        QCOMPARE(view->verticalScrollBar()->value(), expectedLines);
        QCOMPARE(view->MarginRows().first().Number, 300 - expectedLines);
    }

    void clearLogsResetsTheCounters()
    {
        auto* panel = new QLabel(m_main);
        panel->setObjectName(QStringLiteral("StatusPanel1"));
        // The label shows the zero counters as soon as the log is created, before the first entry.
        // The log is a local object and so is gone before cleanup() deletes m_main and the label
        // with it.
        TActivityLog log(m_main, panel);
        QCOMPARE(panel->text(), QStringLiteral("0 errors, 0 warnings"));
        for (int i = 0; i < 3; ++i) {
            log.Add(QStringLiteral("broken %1").arg(i), TLogLevel::Error);
        }
        log.Add(QStringLiteral("hmm"), TLogLevel::Warning);
        log.Add(QStringLiteral("fyi"), TLogLevel::Info);
        QCOMPARE(panel->text(), QStringLiteral("3 errors, 1 warnings"));

        log.ShowViewer();
        QVERIFY(log.Viewer() != nullptr);
        QCOMPARE(log.Viewer()->View()->LineCount(), 5);
        // The button belongs to the viewer, but the store and the label belong to the log's side,
        // so this click checks that clearing reaches all of them.
        QTest::mouseClick(log.Viewer()->findChild<QPushButton*>(QStringLiteral("ClearLogs")), Qt::LeftButton);
        QCOMPARE(panel->text(), QStringLiteral("0 errors, 0 warnings"));
        QCOMPARE(log.Store().Count(), 0);
        QCOMPARE(log.Viewer()->View()->LineCount(), 0);
    }

    void viewerCommandOpensAtMostOne()
    {
        TActivityLog log(m_main, nullptr);
        log.Add(QStringLiteral("first"), TLogLevel::Info);
        log.ShowViewer();
        QPointer<TFormLogsViewer> first = log.Viewer();
        QVERIFY(first != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // With a viewer open, a second call must keep the same window instead of creating another.
        log.ShowViewer();
        QCOMPARE(log.Viewer(), first.data());

        first->close();
        QTRY_VERIFY(first.isNull()); // closing destroys it
        QVERIFY(log.Viewer() == nullptr);
        log.ShowViewer();
        QVERIFY(log.Viewer() != nullptr);
        // The new viewer reads the log's store when it opens, so the entry from before the first
        // viewer is there again.
        QCOMPARE(log.Viewer()->View()->LineCount(), 1);
    }

    void openViewerFollowsAddsFromAnyThread()
    {
        auto* panel = new QLabel(m_main);
        TActivityLog log(m_main, panel);
        log.Add(QStringLiteral("before"), TLogLevel::Info);
        log.ShowViewer();
        TFormLogsViewer* viewer = log.Viewer();
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        viewer->findChild<QCheckBox*>(QStringLiteral("EchoDate"))->setChecked(false);

        // An add on the UI thread is shown before Add returns: the next line reads the view
        // without running the event loop.
        log.Add(QStringLiteral("on the ui thread"), TLogLevel::Warning);
        QCOMPARE(Lines(*viewer).first(), QStringLiteral("[WARN] on the ui thread"));

        constexpr int Threads = 4;
        constexpr int PerThread = 250;
        std::atomic<int> done{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < Threads; ++t) {
            workers.emplace_back([&log, &done, t] {
                for (int i = 0; i < PerThread; ++i) {
                    log.Add(QStringLiteral("worker %1 #%2").arg(t).arg(i), static_cast<TLogLevel>(i % 3));
                }
                done.fetch_add(1);
            });
        }
        // The user-interface thread waits the way stopping a worker does.
        QVERIFY(Tamb::HandOff::WaitOnUiThread([&done] { return done.load() == Threads; },
                                              std::chrono::seconds(60)));
        for (std::thread& worker : workers) {
            worker.join();
        }
        // Each worker returned only once the viewer showed its entries.
        QCOMPARE(viewer->View()->LineCount(), 2 + Threads * PerThread);
        const QStringList shown = Lines(*viewer);
        // The lines were built up piece by piece, perhaps several entries at a time. Rebuilding
        // them from the store shows whether any were lost, doubled or put in the wrong order on
        // the way.
        viewer->ReloadLogs();
        QCOMPARE(Lines(*viewer), shown); // the same as a full reload
        // The label may be updated later than the viewer, so it is given time to catch up.
        QTRY_COMPARE(panel->text(), log.Store().CounterText());
    }

    void workerAddingWhileTheViewerOpensIsShown()
    {
        // A worker adds after the new viewer has read the store but before it
        // counts as shown, so the worker does not wait for it.
        struct TAddOnShow final : QObject {
            std::function<void()> Add;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                // The filter is installed on the application and so sees the events of all objects
                // on this thread; the cast picks out the viewer's Show event.
                if (event->type() == QEvent::Show && qobject_cast<TFormLogsViewer*>(watched) != nullptr && Add) {
                    // Takes the function out before calling it, so Add is already empty should
                    // another Show event arrive, and the worker runs only once.
                    std::exchange(Add, {})();
                }
                // Returning false lets the event continue to the viewer, which must still be
                // shown.
                return false;
            }
        } addOnShow;
        TActivityLog log(m_main, nullptr);
        addOnShow.Add = [&log] {
            std::thread worker([&log] { log.Add(QStringLiteral("from a worker"), TLogLevel::Error); });
            // This join runs on the UI thread in the middle of showing the window. It would hang
            // if the worker's Add waited for this thread.
            worker.join();
        };
        qApp->installEventFilter(&addOnShow);
        log.ShowViewer();
        qApp->removeEventFilter(&addOnShow);
        // An empty function proves that the Show event was caught. Without this check the test
        // could go wrong for a different reason than the one it is about.
        QVERIFY(!addOnShow.Add);
        QVERIFY(QTest::qWaitForWindowExposed(log.Viewer()));
        // The entry missed the viewer's first read, so it has to arrive through the event loop,
        // which QTRY_COMPARE keeps running.
        QTRY_COMPARE(log.Viewer()->View()->LineCount(), 1);
    }

    void countersFollowWorkersWithoutViewer()
    {
        auto* panel = new QLabel(m_main);
        TActivityLog log(m_main, panel);
        std::thread worker([&log] {
            for (int i = 0; i < 50; ++i) {
                log.Add(QStringLiteral("e"), TLogLevel::Error);
                log.Add(QStringLiteral("w"), TLogLevel::Warning);
            }
        });
        worker.join(); // the worker never waited for this thread
        // Updates of the label from a worker reach it through the event loop, so the final text is
        // awaited and not read at once.
        QTRY_COMPARE(panel->text(), QStringLiteral("50 errors, 50 warnings"));
    }

    void filtersStayWhileEntriesArrive()
    {
        TActivityLog log(m_main, nullptr);
        log.ShowViewer();
        TFormLogsViewer* viewer = log.Viewer();
        viewer->findChild<QCheckBox*>(QStringLiteral("EchoDate"))->setChecked(false);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        // Chosen while the log is empty, so the filter can only show its effect on entries that
        // arrive later.
        Choose(viewer->findChild<QRadioButton*>(QStringLiteral("ShowErrors")));
        log.Add(QStringLiteral("an error"), TLogLevel::Error);
        log.Add(QStringLiteral("a notice"), TLogLevel::Info);
        // The info entry goes into the store but must not appear in the view; new entries pass
        // through the same filter as a full load.
        QCOMPARE(Lines(*viewer), QStringList{QStringLiteral("[ERROR] an error")});
    }
};

// The .moc include that follows supplies the meta-object code for the Q_OBJECT class above, which
// no header declares.
LARKSPAN_QTEST_MAIN(LogsViewerTest)
#include "LogsViewerTest.moc"
