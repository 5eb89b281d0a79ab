#pragma once

#include "shell/LogData.h"
#include "shell/ui/shared/LazyFormatView.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPlainTextEdit>
#include <QRect>
#include <QTextCharFormat>
#include <QTextLayout>

#include <vector>

namespace Larkspan {

// Read-only text view of the activity log with a line-number margin on its
// left. Lines are numbered in reverse (the top line carries the highest
// number) because the newest entry sits on top. The wheel scrolls by a few
// pixels a notch, which the view turns into whole lines.
//
// Each entry is one block: an optional "[date]", a space, the level tag and
// " message". The document holds the text in the normal style; the coloured
// date and tag are laid over it as formats of the block's layout, set when the
// block is first painted, so that a hundred thousand entries load quickly.
class TLogView final : public TLazyFormatView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLogView)

public:
    static constexpr int MarginWidth = 39;

    explicit TLogView(QWidget* parent = nullptr);
    ~TLogView() override;

    // One painted row of the margin.
    struct TMarginRow {
        int Number = 0;
        QRect Rect; // in margin coordinates
        bool HoldsCaret = false;
    };

    // Replaces the view's text with `entries` (newest first).
    void ShowEntries(const std::vector<TLogData>& entries, bool echoDate);
    // Puts `entries` (newest first) above what the view shows.
    void PrependEntries(const std::vector<TLogData>& entries, bool echoDate);
    // The coloured spans of an entry's line (date and tag).
    QList<QTextLayout::FormatRange> EntryFormats(const QTextBlock& block) const override;
    // The style of everything else: the view's background, the window text.
    QTextCharFormat NormalFormat() const;

    // "[" + EchoDateText + "]" starts an entry's line while dates are echoed.
    static QString EchoDateText(const QDateTime& time);
    static QString LevelTag(TLogLevel level);
    static QColor LevelColour(TLogLevel level);
    static QColor DateColour();

    // The number shown for `line` (0 = top) in a view of `lineCount` lines.
    static int LineNumber(int lineCount, int line);
    // Lines in the view; an empty view has none.
    int LineCount() const;
    // The rows the margin paints now, from top to bottom.
    QList<TMarginRow> MarginRows() const;
    QWidget* Margin() const;
    void RepaintMargin();
    // The margin's width: MarginWidth, or wider when the highest line number
    // needs it.
    int CurrentMarginWidth() const { return m_marginWidth; }

    // Height of one margin row: the height of "Aa.." in the view's font.
    int RowHeight() const;
    // Pixels the wheel scrolls for an angle delta (120 a usual notch).
    static int WheelPixels(int angleDelta);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Puts `text` above the present lines and marks the new blocks' styles.
    void InsertAtTop(const QString& text, const std::vector<int>& codes);
    class TMargin;
    friend class TMargin;

    void PaintMargin(QPaintEvent* event);
    // Widens or narrows the margin to fit the highest line number.
    void FitMargin();
    // Builds the text of `entries` with block separators between them and
    // notes each entry's style code in `codes`.
    QString EntriesText(const std::vector<TLogData>& entries, bool echoDate, std::vector<int>& codes);

    TMargin* m_margin = nullptr;
    int m_marginWidth = MarginWidth;
    int m_wheelPixels = 0; // scrolled pixels not yet making a whole line
    QTextCharFormat m_dateFormat;
    QTextCharFormat m_tagFormats[3];
    // Entries come in bursts: the last formatted second is reused.
    qint64 m_lastDateSecond = -1;
    QString m_lastDateText;
};

} // namespace Larkspan
