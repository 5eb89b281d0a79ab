#pragma once

#include <QColor>
#include <QTabWidget>

namespace Larkspan {

class TToolTabBar;

// Page control with the owner-drawn tab column on its left edge. The main
// window uses the blue accent, the settings window the red one.
class TToolTabWidget final : public QTabWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TToolTabWidget)

public:
    explicit TToolTabWidget(const QColor& accent, QWidget* parent = nullptr);

    TToolTabBar* ToolTabBar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TToolTabBar* m_bar;
};

} // namespace Larkspan
