/*
 * Shows log entries newest first, one text block per entry, with a numbered margin painted beside
 * them. EntriesText turns entries into one string and a list of style codes, InsertAtTop puts the
 * string in and stores each code as its block's user state, and EntryFormats decodes that state
 * into coloured ranges for date and level. The blocks and the codes must therefore stay in step.
 * The margin is a child widget that holds no data: it is repainted from the view's current blocks
 * on scrolling, caret, font and palette changes.
 */
#include "shell/ui/LogView.h"

#include "shell/BlockText.h"
#include "shell/DateTimeText.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>

namespace Larkspan {
namespace {

// A block's user state carries its entry's style: the level and the length of
// the echoed date, plus a flag once the formats sit on the block's layout.
constexpr int StyleApplied = TLazyFormatView::FormatsApplied;

// The 1 keeps every code above 0, so a block that never got a style, whose state is -1 in Qt, can
// be told apart. Level 1 with a date length of 21 gives 1 + 1 + 84 = 86; EntryFormats takes off
// the 1 and gets 85 % 4 = 1 and 85 / 4 = 21 back.
int StyleCode(TLogLevel level, int dateLength)
{
    return 1 + static_cast<int>(level) + 4 * dateLength;
}

// A level outside the three known ones is treated as the last, which keeps the index within the
// tables of tags and colours.
int LevelIndex(TLogLevel level)
{
    const int index = static_cast<int>(level);
    return index >= 0 && index <= 2 ? index : 2;
}

} // namespace

// Passes its painting on to the view, which knows the blocks. It is a child of the view and is
// destroyed with it, so the plain back pointer does not outlive its object.
class TLogView::TMargin final : public QWidget {
public:
    explicit TMargin(TLogView* view)
        : QWidget(view)
        , m_view(view)
    {
        setObjectName(QStringLiteral("LineNumbers"));
        // Without tracking, move events would arrive only while a button is held.
        setMouseTracking(true);
    }

    QSize sizeHint() const override { return {m_view->CurrentMarginWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_view->PaintMargin(event); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        update();
        QWidget::mouseMoveEvent(event);
    }

private:
    TLogView* m_view;
};

TLogView::TLogView(QWidget* parent)
    : TLazyFormatView(parent)
    , m_margin(new TMargin(this))
{
    setReadOnly(true);
    // Keeps the document from recording every inserted entry as an undo step.
    setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(16);
    // setFont sends a font change event at once, and changeEvent then uses m_margin; the margin
    // has to exist already, which is why it is created in the initialiser list.
    setFont(font);
    setViewportMargins(MarginWidth, 0, 0, 0);
    m_dateFormat.setForeground(Qt::white);
    m_dateFormat.setBackground(DateColour());
    for (int level = 0; level < 3; ++level) {
        m_tagFormats[level].setForeground(Qt::white);
        m_tagFormats[level].setBackground(LevelColour(static_cast<TLogLevel>(level)));
    }
    // The margin is a separate widget and does not scroll or repaint with the viewport, so it
    // follows the view's update requests.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int) { RepaintMargin(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TLogView::RepaintMargin);
}

TLogView::~TLogView() = default;

QString TLogView::EchoDateText(const QDateTime& time)
{
    return LocaleDateTimeText(time);
}

QString TLogView::LevelTag(TLogLevel level)
{
    static const QString tags[] = {QStringLiteral("[ERROR]"), QStringLiteral("[WARN]"),
                                   QStringLiteral("[INFO]")};
    return tags[LevelIndex(level)];
}

QColor TLogView::LevelColour(TLogLevel level)
{
    static const QColor colours[] = {QColor(255, 0, 0), QColor(255, 165, 0), QColor(0, 191, 255)};
    return colours[LevelIndex(level)];
}

QColor TLogView::DateColour()
{
    return {139, 0, 139};
}

QTextCharFormat TLogView::NormalFormat() const
{
    QTextCharFormat format;
    format.setBackground(palette().color(QPalette::Base));
    format.setForeground(palette().color(QPalette::WindowText));
    return format;
}

// Fills `codes` with one code per entry, in the order of the blocks the text will make. The
// entries keep their order, so the first one ends up on top.
QString TLogView::EntriesText(const std::vector<TLogData>& entries, bool echoDate, std::vector<int>& codes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(entries.size()) * 96);
    codes.clear();
    codes.reserve(entries.size());
    for (const TLogData& entry : entries) {
        // Every entry adds at least its level tag, so text that is still empty means this is the
        // first entry.
        if (!text.isEmpty()) {
            text.append(QChar::ParagraphSeparator);
        }
        int dateLength = 0;
        if (echoDate) {
            const qint64 second = entry.ATime.toSecsSinceEpoch();
            // Entries of the same second share one formatted date. The cache is kept in members
            // and so carries over to the next call.
            if (second != m_lastDateSecond || m_lastDateText.isEmpty()) {
                m_lastDateSecond = second;
                m_lastDateText = EchoDateText(entry.ATime);
            }
            text.append(u'[').append(m_lastDateText).append(u']').append(u' ');
            // Counts the two brackets but not the blank after them: a date of 19 characters gives
            // 21.
            dateLength = static_cast<int>(m_lastDateText.size()) + 2;
        }
        text.append(LevelTag(entry.ALevel)).append(u' ');
        // The message must not bring in a paragraph separator of its own, or the blocks would
        // outnumber the codes and later entries would get the wrong style.
        AppendAsOneBlock(text, entry.AMessage);
        codes.push_back(StyleCode(entry.ALevel, dateLength));
    }
    return text;
}

// Replaces the whole contents; with no entries the view ends up empty.
void TLogView::ShowEntries(const std::vector<TLogData>& entries, bool echoDate)
{
    std::vector<int> codes;
    const QString text = EntriesText(entries, echoDate, codes);
    clear();
    InsertAtTop(text, codes);
    // Newest first: show the top.
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    // The leftover wheel movement belonged to the former contents.
    m_wheelPixels = 0;
    viewport()->update();
    RepaintMargin();
}

// Adds entries above the existing ones. Unlike ShowEntries it moves neither the caret nor the
// scroll bar on purpose of its own.
void TLogView::PrependEntries(const std::vector<TLogData>& entries, bool echoDate)
{
    if (entries.empty()) {
        return;
    }
    // Read before the insertion, which changes both the count and the top block. The applied flag
    // is masked out so that the former top entry has its formats set again.
    const bool wasEmpty = LineCount() == 0;
    const int formerTopCode = document()->begin().userState() & ~StyleApplied;
    std::vector<int> codes;
    QString text = EntriesText(entries, echoDate, codes);
    // The trailing separator splits the old top entry from the new text. Two entries put above
    // five bring two separators, so the document grows to seven blocks and three codes are
    // written: two new ones and the former top one. An empty document gets no such separator, or a
    // blank block would remain at the end.
    if (!wasEmpty) {
        text.append(QChar::ParagraphSeparator);
        codes.push_back(formerTopCode); // the former top entry, split off the new text
    }
    InsertAtTop(text, codes);
    viewport()->update();
    RepaintMargin();
}

// `codes` must hold one code for each block from the top that the insertion touched.
void TLogView::InsertAtTop(const QString& text, const std::vector<int>& codes)
{
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(text, NormalFormat());
    cursor.endEditBlock();
    // Splitting blocks can leave a layout with another entry's formats; every
    // touched block gets its style anew.
    QTextBlock block = document()->begin();
    for (const int code : codes) {
        block.setUserState(code);
        block = block.next();
    }
}

QList<QTextLayout::FormatRange> TLogView::EntryFormats(const QTextBlock& block) const
{
    QList<QTextLayout::FormatRange> ranges;
    const int state = block.userState();
    // Covers the blocks without a style, whose state is -1 or 0.
    if (state < 1) {
        return ranges;
    }
    const int code = (state & ~StyleApplied) - 1;
    const int level = code % 4;
    const int dateLength = code / 4;
    if (level > 2) {
        return ranges;
    }
    int tagStart = 0;
    if (dateLength > 0) {
        ranges.append({0, dateLength, m_dateFormat});
        // One further than the date's length, to step over the blank: with a length of 21 the tag
        // starts at 22.
        tagStart = dateLength + 1;
    }
    ranges.append({tagStart, static_cast<int>(LevelTag(static_cast<TLogLevel>(level)).size()), m_tagFormats[level]});
    return ranges;
}

int TLogView::LineNumber(int lineCount, int line)
{
    return lineCount - line;
}

int TLogView::LineCount() const
{
    const QTextDocument* doc = document();
    // An empty QTextDocument still has one block holding one character, which must count as no
    // line at all.
    if (doc->blockCount() == 1 && doc->characterCount() <= 1) {
        return 0;
    }
    return doc->blockCount();
}

QWidget* TLogView::Margin() const
{
    return m_margin;
}

void TLogView::RepaintMargin()
{
    // The width is fitted first, since a higher line count can need more digits.
    FitMargin();
    m_margin->update();
}

void TLogView::FitMargin()
{
    // The digits, 2 pixels to their right as painted, and as much to the left.
    const int needed = fontMetrics().horizontalAdvance(QString::number(LineCount())) + 4;
    const int width = std::max(static_cast<int>(MarginWidth), needed);
    if (width == m_marginWidth) {
        return;
    }
    // Stored before setViewportMargins, which resizes the viewport and can lead back here through
    // an update request; the nested call then finds the width unchanged and returns.
    m_marginWidth = width;
    setViewportMargins(m_marginWidth, 0, 0, 0);
    const QRect area = contentsRect();
    m_margin->setGeometry(QRect(area.left(), area.top(), m_marginWidth, area.height()));
}

int TLogView::RowHeight() const
{
    return std::max(1, fontMetrics().boundingRect(QStringLiteral("Aa..")).height());
}

int TLogView::WheelPixels(int angleDelta)
{
    // One usual wheel notch of 120 gives -6 pixels, toward the top.
    return -angleDelta / 20;
}

QList<TLogView::TMarginRow> TLogView::MarginRows() const
{
    QList<TMarginRow> rows;
    const int count = LineCount();
    if (count == 0) {
        return rows;
    }
    const int caretLine = textCursor().blockNumber();
    const int bottom = m_margin->height();
    const int rowHeight = RowHeight();
    QTextBlock block = firstVisibleBlock();
    // The content offset turns document coordinates into viewport ones, which the margin shares
    // vertically.
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= bottom) {
        const qreal blockHeight = blockBoundingRect(block).height();
        if (block.isVisible()) {
            // A wrapped entry keeps its number on its first visual line.
            int lineHeight = rowHeight;
            if (const QTextLayout* layout = block.layout(); layout != nullptr && layout->lineCount() > 0) {
                lineHeight = std::max(1, qRound(layout->lineAt(0).height()));
            }
            TMarginRow row;
            row.Number = LineNumber(count, block.blockNumber());
            row.Rect = QRect(0, qRound(top), m_margin->width(), lineHeight);
            row.HoldsCaret = block.blockNumber() == caretLine;
            rows.append(row);
        }
        // Advances by the whole block, wrapped lines included: an entry of three lines of 21
        // pixels has its number in the first 21, and the next row starts 63 lower.
        top += blockHeight;
        block = block.next();
    }
    return rows;
}

void TLogView::PaintMargin(QPaintEvent* event)
{
    // Painting on m_margin is allowed only during that widget's own paint event, so this may be
    // called from nowhere else.
    QPainter painter(m_margin);
    const QPalette& pal = palette();
    painter.fillRect(event->rect(), pal.color(QPalette::Light));
    painter.setFont(font());
    for (const TMarginRow& row : MarginRows()) {
        painter.fillRect(row.Rect, pal.color(row.HoldsCaret ? QPalette::Highlight : QPalette::Light));
        painter.setPen(pal.color(row.HoldsCaret ? QPalette::HighlightedText : QPalette::WindowText));
        painter.drawText(row.Rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(row.Number));
    }
}

void TLogView::wheelEvent(QWheelEvent* event)
{
    // The scroll bar counts lines; keep the pixels that do not yet make a line.
    m_wheelPixels += WheelPixels(event->angleDelta().y());
    const int lineHeight = std::max(1, fontMetrics().lineSpacing());
    // With a line height of 21, three notches of -6 add up to -18 and move nothing; the fourth
    // makes -24, which scrolls one line up and keeps -3.
    const int lines = m_wheelPixels / lineHeight;
    if (lines != 0) {
        m_wheelPixels -= lines * lineHeight;
        QScrollBar* bar = verticalScrollBar();
        const int target = bar->value() + lines;
        // At either end the remainder is dropped, so that turning the wheel back does not first
        // have to use it up. setValue itself limits the target to the range.
        if (target < bar->minimum() || target > bar->maximum()) {
            m_wheelPixels = 0;
        }
        bar->setValue(target);
    }
    event->accept();
    RepaintMargin();
}

void TLogView::keyPressEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyPressEvent(event);
    RepaintMargin();
}

void TLogView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first; the margin lies in no layout and has to be fitted to the new
    // height by hand.
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_margin->setGeometry(QRect(area.left(), area.top(), m_marginWidth, area.height()));
}

void TLogView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // A new font changes the width of the digits and the row height, a new palette the colours of
    // the margin.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        RepaintMargin();
    }
}

} // namespace Larkspan
