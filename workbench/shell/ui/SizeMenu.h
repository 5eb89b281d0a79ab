#pragma once

#include <QMenu>
#include <QPointer>

namespace Larkspan {

class TCategoryPanel;

// "Menu_Sizable": sets the height of one category panel to a fixed number of
// pixels, expanding it first.
class TSizeMenu final : public QMenu {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSizeMenu)

public:
    explicit TSizeMenu(QWidget* parent = nullptr);
    ~TSizeMenu() override;

    TCategoryPanel* Target() const;
    void SetTarget(TCategoryPanel* panel) { m_target = panel; }

    // Sets the target and shows the menu at `globalPos` without blocking.
    void PopupFor(TCategoryPanel* panel, const QPoint& globalPos);

    // Right-clicking the panel's header opens the menu on it.
    void AttachToHeader(TCategoryPanel* panel);

    // The item for `pixels` ("200px"), or nullptr.
    QAction* SizeAction(int pixels) const;

private:
    void Resize(int pixels);

    QPointer<TCategoryPanel> m_target;
};

} // namespace Larkspan
