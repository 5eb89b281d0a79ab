#pragma once

#include "shell/ui/shared/LazyFormatView.h"

#include <Tamb/SystemThreads/UiBatch.h>
#include <Tamb/SystemThreads/UiPacer.h>

#include <QColor>
#include <QList>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextLayout>

#include <map>
#include <tuple>
#include <vector>

namespace Larkspan {

// One line for a console: a time-stamped entry with an optional coloured
// title, or a raw one (the text alone).
struct TConsoleEntry {
    qint64 Time = 0; // milliseconds since the epoch
    QString Title;
    QColor Colour;
    QString Text;
    bool Raw = false;
};

// The console of a socket tool: a read-only pane where every event becomes
// one time-stamped line.
//
// Entries may come from any thread. Workers hand them over without waiting;
// the user-interface thread takes all that wait once per frame and inserts
// them as one piece of text (a flood in a few steps of EntriesPerStep), so
// lines never cost a layout step each. Each entry is one block; the coloured time stamp and title are laid
// over the block's text when it is first painted.
//
// Follow rule: a console whose caret is in its last four lines keeps showing
// the newest line; one whose caret the user put higher keeps view and caret.
class TConsole final : public TLazyFormatView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TConsole)

public:
    static constexpr int FollowLines = 4;
    // Entries laid out in one step at most; more wait for the next frame, so
    // a flood never holds the window for long.
    static constexpr std::size_t EntriesPerStep = 4096;

    explicit TConsole(QWidget* parent = nullptr);
    ~TConsole() override;

    // Any thread; on the user-interface thread the entry is in the console
    // when the call returns.
    void Post(TConsoleEntry entry);
    // User-interface thread: takes in what workers have posted so far.
    void Flush();
    // "Clear logs": entries still on their way go too.
    void ClearLogs();

    // The coloured spans of an entry's block (time stamp and title).
    QList<QTextLayout::FormatRange> EntryFormats(const QTextBlock& block) const override;
    // Background of the console, the theme's window text, nothing bold.
    QTextCharFormat DefaultFormat() const;
    // "[" + local date and time + "]".
    static QString TimeStampText(qint64 time);
    static QColor TimeStampColour();

private:
    struct TStyle {
        int dateLength;
        int titleLength;
        QColor titleBackground;
        QColor titleText;
    };

    void Show(const TConsoleEntry* begin, const TConsoleEntry* end);
    int StyleIndex(int dateLength, int titleLength, const QColor& background, const QColor& text);
    QString TimeStamp(qint64 time);

    std::vector<TStyle> m_styles;
    std::map<std::tuple<int, int, QRgb, QRgb>, int> m_styleIndex;
    qint64 m_lastSecond = -1;
    QString m_lastStamp;
    Tamb::TUiPacer<TConsoleEntry> m_pacer;
    Tamb::TUiBatch<TConsoleEntry> m_batch;
};

// Black on bright colours, white on dark ones.
QColor ContrastTextColor(const QColor& colour);

// Any thread. A console entry: time stamp, then the title on `colour` when a
// title is given, then the text. Nothing happens without a console.
void EditorWriteLog(TConsole* editor, const QString& title, const QColor& colour, const QString& text);
// Any thread. A raw entry: the text alone (nothing without a console).
void EditorWrite(TConsole* editor, const QString& text);

} // namespace Larkspan
