#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>

namespace Larkspan {

// Hexadecimal view of a byte array: offset, hex pairs and printable
// characters per row. Only the rows in sight are ever laid out or painted,
// so a payload of any size opens at once; the view shares the array it is
// given and copies nothing.
//
// A row holds max(minimum, width in pixels div divisor) bytes, recomputed
// whenever the view is resized (4 and 38 in the packet lists, 16 and 38 in
// the HTTP response view).
class THexView final : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THexView)

public:
    static constexpr int DefaultDivisor = 38;

    explicit THexView(QWidget* parent = nullptr);

    void SetData(const QByteArray& data);
    const QByteArray& Data() const { return m_data; }

    void SetRowRule(int divisor, int minimum);
    int RowBytes() const;
    qint64 RowCount() const;
    // The first row in sight, and how many rows fit.
    qint64 TopRow() const;
    int VisibleRows() const;
    void ScrollToEnd();

    // The text of `row`: offset, hex pairs (blank where the data ended), and
    // the printable characters, "." for the others.
    QString RowText(qint64 row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollBars();
    int LineHeight() const;
    int OffsetDigits() const;

    QByteArray m_data;
    int m_divisor = DefaultDivisor;
    int m_minimum = 4;
    // Rows can outnumber what a scroll bar counts; it then moves in steps of rows.
    qint64 m_rowsPerStep = 1;
};

} // namespace Larkspan
