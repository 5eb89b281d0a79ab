#include "shell/ui/LogView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>

namespace Larkspan {

class TLogView::TMargin final : public QWidget {
public:
    explicit TMargin(TLogView* view)
        : QWidget(view)
        , m_view(view)
    {
        setObjectName(QStringLiteral("LineNumbers"));
        setMouseTracking(true);
    }

    QSize sizeHint() const override { return {TLogView::MarginWidth, 0}; }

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
    : QPlainTextEdit(parent)
    , m_margin(new TMargin(this))
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(16);
    setFont(font);
    setViewportMargins(MarginWidth, 0, 0, 0);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int) { RepaintMargin(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TLogView::RepaintMargin);
}

TLogView::~TLogView() = default;

int TLogView::LineNumber(int lineCount, int line)
{
    return lineCount - line;
}

int TLogView::LineCount() const
{
    const QTextDocument* doc = document();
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
    m_margin->update();
}

int TLogView::RowHeight() const
{
    return std::max(1, fontMetrics().boundingRect(QStringLiteral("Aa..")).height());
}

int TLogView::WheelPixels(int angleDelta)
{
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
        top += blockHeight;
        block = block.next();
    }
    return rows;
}

void TLogView::PaintMargin(QPaintEvent* event)
{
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
    const int lines = m_wheelPixels / lineHeight;
    if (lines != 0) {
        m_wheelPixels -= lines * lineHeight;
        QScrollBar* bar = verticalScrollBar();
        const int target = bar->value() + lines;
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
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_margin->setGeometry(QRect(area.left(), area.top(), MarginWidth, area.height()));
}

void TLogView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        RepaintMargin();
    }
}

} // namespace Larkspan
