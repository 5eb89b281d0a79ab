/*
 * Turns posted entries into single-line blocks of a text document. An entry goes into the batch,
 * which passes what it collected to the pacer, which calls Show with runs of limited size. Show
 * inserts the text and leaves only a style number on each block; EntryFormats later turns that
 * number into coloured ranges. The style table and the cached time stamp have no lock, so
 * everything after the batch belongs to the user-interface thread.
 */
#include "shell/ui/shared/Console.h"

#include "shell/BlockText.h"
#include "shell/DateTimeText.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <QDateTime>
#include <QScrollBar>
#include <QTextBlock>

namespace Larkspan {
namespace {

// A block's user state is the index of its entry's style, with this flag once
// the formats sit on the block's layout; raw entries keep the default -1.
constexpr int StyleApplied = TLazyFormatView::FormatsApplied;

} // namespace

// Averages the three channels as percentages and cuts off the fraction, so black text starts at
// 65. Yellow (255, 255, 0) gives 66 and black text; pure green gives 33 and white text.
QColor ContrastTextColor(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    const double brightness =
        (rgb.red() / 255.0 * 100 + rgb.green() / 255.0 * 100 + rgb.blue() / 255.0 * 100) / 3;
    return static_cast<int>(brightness) > 64 ? QColor(Qt::black) : QColor(Qt::white);
}

void EditorWriteLog(TConsole* editor, const QString& title, const QColor& colour, const QString& text)
{
    if (editor == nullptr) {
        return;
    }
    // The time is read here, on the caller's thread, so the stamp tells when the event was posted
    // and not when it was displayed.
    editor->Post({QDateTime::currentMSecsSinceEpoch(), title, colour, text, false});
}

void EditorWrite(TConsole* editor, const QString& text)
{
    if (editor == nullptr) {
        return; // a tool without a console has nowhere to dump to
    }
    editor->Post({0, {}, {}, text, true});
}

// The pacer is declared before the batch, so it is built first and destroyed last; the batch's
// callback relies on that.
TConsole::TConsole(QWidget* parent)
    : TLazyFormatView(parent)
    , m_pacer(EntriesPerStep, [this](const TConsoleEntry* begin, const TConsoleEntry* end) { Show(begin, end); })
    , m_batch([this](std::vector<TConsoleEntry>&& entries) { m_pacer.Take(std::move(entries)); })
{
    setReadOnly(true);
    // An undo history would otherwise grow with every inserted run.
    setUndoRedoEnabled(false);
    // Read-only, yet the caret can be placed (the follow rule looks at it).
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(12);
    setFont(font);
}

TConsole::~TConsole() = default;

void TConsole::Post(TConsoleEntry entry)
{
    m_batch.Append(std::move(entry));
    if (Tamb::HandOff::IsUiThread()) {
        Flush();
    }
}

// Both steps are needed: the batch only moves entries on to the pacer, which may hold part of them
// back for later frames.
void TConsole::Flush()
{
    m_batch.Flush();
    m_pacer.ShowAll();
}

void TConsole::ClearLogs()
{
    // Without the flush, waiting entries would appear after the clearing. The style table stays,
    // and later entries reuse it.
    Flush();
    clear();
}

QColor TConsole::TimeStampColour()
{
    return {0x8B, 0x00, 0x8B};
}

QString TConsole::TimeStampText(qint64 time)
{
    return u'[' + LocaleDateTimeText(QDateTime::fromMSecsSinceEpoch(time)) + u']';
}

// Formats the date once per second: times 1500 and 1999 both fall in second 1 and share one text.
QString TConsole::TimeStamp(qint64 time)
{
    const qint64 second = time / 1000;
    if (second != m_lastSecond) {
        m_lastSecond = second;
        m_lastStamp = TimeStampText(time);
    }
    return m_lastStamp;
}

QTextCharFormat TConsole::DefaultFormat() const
{
    QTextCharFormat format;
    format.setBackground(palette().color(QPalette::Base));
    format.setForeground(palette().color(QPalette::WindowText));
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    return format;
}

// Entries with equal lengths and colours share one style. The table only grows, so numbers already
// stored on blocks stay valid.
int TConsole::StyleIndex(int dateLength, int titleLength, const QColor& background, const QColor& text)
{
    const auto key = std::make_tuple(dateLength, titleLength, background.rgba(), text.rgba());
    const auto found = m_styleIndex.find(key);
    if (found != m_styleIndex.end()) {
        return found->second;
    }
    const int index = static_cast<int>(m_styles.size());
    m_styles.push_back({dateLength, titleLength, background, text});
    m_styleIndex.emplace(key, index);
    return index;
}

void TConsole::Show(const TConsoleEntry* begin, const TConsoleEntry* end)
{
    QTextDocument* doc = document();
    const QTextCursor caret = textCursor();
    const int lines = doc->blockCount();
    // Must be read before the insertion adds blocks. With 10 blocks, a caret in blocks 6 to 9
    // follows.
    const bool follow = caret.blockNumber() >= lines - FollowLines;
    // The title's text contrasts with the text colour in force, the theme's.
    const QColor titleText = ContrastTextColor(palette().color(QPalette::WindowText));

    QString text;
    std::vector<int> styles;
    styles.reserve(static_cast<std::size_t>(end - begin));
    for (const TConsoleEntry* it = begin; it != end; ++it) {
        const TConsoleEntry& entry = *it;
        if (entry.Raw) {
            styles.push_back(-1);
        } else {
            const QString stamp = TimeStamp(entry.Time);
            text.append(stamp).append(u' ');
            if (!entry.Title.isEmpty()) {
                AppendAsOneBlock(text, entry.Title);
                text.append(u' ');
            }
            // The title is measured as given, so its highlight fits only while AppendAsOneBlock
            // keeps the number of characters.
            styles.push_back(StyleIndex(static_cast<int>(stamp.size()), static_cast<int>(entry.Title.size()),
                                        entry.Colour, titleText));
        }
        AppendAsOneBlock(text, entry.Text);
        // Each entry closes its own block, which leaves an empty last block for the next run to
        // fill.
        text.append(QChar::ParagraphSeparator);
    }

    QTextCursor tail(doc);
    tail.movePosition(QTextCursor::End);
    QTextBlock block = tail.block(); // the empty last line the first entry fills
    tail.beginEditBlock();
    tail.insertText(text, DefaultFormat());
    tail.endEditBlock();
    // Walks one block per entry. This holds only if no entry text contains a block break;
    // otherwise the styles would slip onto the wrong blocks.
    for (const int style : styles) {
        block.setUserState(style);
        block = block.next();
    }

    // Moving the caret to the end also keeps the follow rule true for the next run.
    if (follow) {
        QTextCursor last(doc);
        last.movePosition(QTextCursor::End);
        setTextCursor(last);
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        horizontalScrollBar()->setValue(0);
    }
    viewport()->update();
}

QList<QTextLayout::FormatRange> TConsole::EntryFormats(const QTextBlock& block) const
{
    QList<QTextLayout::FormatRange> ranges;
    const int state = block.userState();
    if (state < 0) {
        return ranges;
    }
    // The flag is removed to get the table index back; raw entries, at -1, have already left
    // above.
    const int index = state & ~StyleApplied;
    if (index >= static_cast<int>(m_styles.size())) {
        return ranges;
    }
    const TStyle& style = m_styles[index];
    QTextCharFormat stamp = DefaultFormat();
    stamp.setForeground(Qt::white);
    stamp.setBackground(TimeStampColour());
    ranges.append({0, style.dateLength, stamp});
    if (style.titleLength > 0) {
        QTextCharFormat title = DefaultFormat();
        title.setForeground(style.titleText);
        title.setBackground(style.titleBackground);
        // Skips the space after the stamp: with a 21-character stamp and a 6-character title, the
        // ranges cover 0 to 20 and 22 to 27.
        ranges.append({style.dateLength + 1, style.titleLength, title});
    }
    return ranges;
}

} // namespace Larkspan
