#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>

class QToolButton;
class QVBoxLayout;

namespace Larkspan {

// A collapsible panel of a configuration column: a header band with the
// caption, and a client area below it. Clicking the header collapses or
// expands it; a right-click on the header is reported so that a size menu
// can be offered.
class TCategoryPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCategoryPanel)

public:
    explicit TCategoryPanel(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);

    // Holds the panel's controls; it has a vertical layout.
    QWidget* ClientArea() const { return m_client; }
    QVBoxLayout* ClientLayout() const { return m_clientLayout; }
    QToolButton* Header() const { return m_header; }

    bool Collapsed() const { return m_collapsed; }
    void SetCollapsed(bool collapsed);
    void Expand() { SetCollapsed(false); }
    void Collapse() { SetCollapsed(true); }

    // The panel's height while expanded, header included.
    int ExpandedHeight() const { return m_expandedHeight; }
    void SetExpandedHeight(int height);

    // The header band and the client area in screen coordinates; the client
    // area is empty while collapsed.
    QRect HeaderBandOnScreen() const;
    QRect ClientAreaOnScreen() const;

    static constexpr int kDefaultExpandedHeight = 200;

signals:
    void collapsedChanged(bool collapsed);
    void headerContextRequested(const QPoint& globalPos);

private:
    void ApplyHeight();

    QToolButton* m_header;
    QWidget* m_client;
    QVBoxLayout* m_clientLayout;
    bool m_collapsed = false;
    int m_expandedHeight = kDefaultExpandedHeight;
};

} // namespace Larkspan
