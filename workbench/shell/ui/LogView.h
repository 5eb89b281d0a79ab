#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QRect>

namespace Larkspan {

// Read-only text view of the activity log with a line-number margin on its
// left. Lines are numbered in reverse (the top line carries the highest
// number) because the newest entry sits on top. The wheel scrolls by a few
// pixels a notch, which the view turns into whole lines.
class TLogView final : public QPlainTextEdit {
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

    // The number shown for `line` (0 = top) in a view of `lineCount` lines.
    static int LineNumber(int lineCount, int line);
    // Lines in the view; an empty view has none.
    int LineCount() const;
    // The rows the margin paints now, from top to bottom.
    QList<TMarginRow> MarginRows() const;
    QWidget* Margin() const;
    void RepaintMargin();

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
    class TMargin;
    friend class TMargin;

    void PaintMargin(QPaintEvent* event);

    TMargin* m_margin = nullptr;
    int m_wheelPixels = 0; // scrolled pixels not yet making a whole line
};

} // namespace Larkspan
