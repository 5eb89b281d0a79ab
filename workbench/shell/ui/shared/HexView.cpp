/*
 * Paints a byte array as rows of offset, hex digits and printable characters, building text only
 * for the rows being painted. The row length follows the widget's width, so new data, a new row
 * rule and a resize each recompute the scroll ranges. One step of the vertical bar may stand for
 * several rows, and TopRow turns the bar's value back into a row.
 */
#include "shell/ui/shared/HexView.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace Larkspan {
namespace {

const char HexDigits[] = "0123456789abcdef";

} // namespace

THexView::THexView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    UpdateScrollBars();
}

void THexView::SetData(const QByteArray& data)
{
    m_data = data;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

// Both values are kept at 1 or more because RowBytes divides by the divisor and RowCount by the
// resulting row length.
void THexView::SetRowRule(int divisor, int minimum)
{
    m_divisor = std::max(1, divisor);
    m_minimum = std::max(1, minimum);
    UpdateScrollBars();
    viewport()->update();
}

// With a divisor of 40 and a minimum of 8, a width of 800 gives 20 bytes. The whole widget's width
// is used, so a scroll bar appearing does not change the rows.
int THexView::RowBytes() const
{
    return std::max(m_minimum, width() / m_divisor);
}

// Rounds up, so a partly filled row counts: 33 bytes at 16 per row make 3 rows, and no data makes
// none.
qint64 THexView::RowCount() const
{
    const qint64 bytes = RowBytes();
    return (m_data.size() + bytes - 1) / bytes;
}

int THexView::LineHeight() const
{
    return std::max(1, fontMetrics().height());
}

int THexView::VisibleRows() const
{
    return std::max(1, viewport()->height() / LineHeight());
}

// The limit matters when a step covers several rows: with 5 rows to scroll and 2 per step, the bar
// ends at 3, and 6 is cut to 5.
qint64 THexView::TopRow() const
{
    return std::min<qint64>(static_cast<qint64>(verticalScrollBar()->value()) * m_rowsPerStep,
                            std::max<qint64>(0, RowCount() - VisibleRows()));
}

void THexView::ScrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

int THexView::OffsetDigits() const
{
    return m_data.size() > std::numeric_limits<quint32>::max() ? 16 : 8;
}

QString THexView::RowText(qint64 row) const
{
    const int bytes = RowBytes();
    const qint64 start = row * bytes;
    QString text;
    text.reserve(OffsetDigits() + 2 + bytes * 4 + 1);
    text += QString::number(start, 16).rightJustified(OffsetDigits(), u'0');
    text += QStringLiteral("  ");
    QString chars;
    chars.reserve(bytes);
    // Missing bytes of the last row become three blanks each, keeping the character column
    // aligned. Bytes outside 0x20 to 0x7E show as a dot.
    for (qint64 i = start; i < start + bytes; ++i) {
        if (i < m_data.size()) {
            const auto byte = static_cast<unsigned char>(m_data.at(i));
            text += QLatin1Char(HexDigits[byte >> 4]);
            text += QLatin1Char(HexDigits[byte & 0x0F]);
            text += u' ';
            chars += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(u'.');
        } else {
            text += QStringLiteral("   ");
        }
    }
    return text + u' ' + chars;
}

void THexView::UpdateScrollBars()
{
    // An empty view has nothing to scroll; it measures no text either, so its
    // font is not loaded until there is something to show.
    if (m_data.isEmpty()) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const qint64 scrollRows = std::max<qint64>(0, RowCount() - VisibleRows());
    const qint64 limit = std::numeric_limits<int>::max() / 2;
    // Scroll bars count in int, so large row counts are scaled, rounding up. For 3,000,000,000
    // rows to scroll, a step is 3 rows and the range ends at 1,000,000,000.
    m_rowsPerStep = std::max<qint64>(1, (scrollRows + limit - 1) / limit);
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, static_cast<int>((scrollRows + m_rowsPerStep - 1) / m_rowsPerStep));
    vertical->setPageStep(static_cast<int>(std::max<qint64>(1, VisibleRows() / m_rowsPerStep)));
    vertical->setSingleStep(1);

    // Matches the length of RowText: 8 offset digits and 16 bytes make 75 characters. One digit's
    // width serves for all, which assumes a fixed-pitch font.
    const int textWidth = fontMetrics().horizontalAdvance(u'0') * (OffsetDigits() + 3 + RowBytes() * 4);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, textWidth - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
}

void THexView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    if (m_data.isEmpty()) {
        return;
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    const int lineHeight = LineHeight();
    const int ascent = fontMetrics().ascent();
    const int left = -horizontalScrollBar()->value() + 2;
    const qint64 top = TopRow();
    // The extra row fills the partly visible strip at the bottom.
    const qint64 end = std::min(RowCount(), top + VisibleRows() + 1);
    for (qint64 row = top; row < end; ++row) {
        const int y = static_cast<int>(row - top) * lineHeight;
        if (y > event->rect().bottom()) {
            break;
        }
        if (y + lineHeight >= event->rect().top()) {
            painter.drawText(left, y + ascent, RowText(row));
        }
    }
}

void THexView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

} // namespace Larkspan
