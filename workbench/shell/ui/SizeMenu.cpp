#include "shell/ui/SizeMenu.h"

#include "shell/ui/CategoryPanel.h"
#include "shell/ui/LayoutRules.h"

namespace Larkspan {

TSizeMenu::TSizeMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("Menu_Sizable"));
    for (const int pixels : LayoutRules::kPanelSizes) {
        QAction* action = addAction(QStringLiteral("%1px").arg(pixels));
        action->setData(pixels);
        connect(action, &QAction::triggered, this, [this, pixels] { Resize(pixels); });
    }
}

void TSizeMenu::PopupFor(TCategoryPanel* panel, const QPoint& globalPos)
{
    SetTarget(panel);
    popup(globalPos);
}

void TSizeMenu::AttachToHeader(TCategoryPanel* panel)
{
    connect(panel, &TCategoryPanel::headerContextRequested, this,
            [this, panel](const QPoint& globalPos) { PopupFor(panel, globalPos); });
}

QAction* TSizeMenu::SizeAction(int pixels) const
{
    for (QAction* action : actions()) {
        if (action->data().toInt() == pixels)
            return action;
    }
    return nullptr;
}

void TSizeMenu::Resize(int pixels)
{
    if (!m_target)
        return;
    m_target->Expand();
    m_target->SetExpandedHeight(pixels);
}

TSizeMenu::~TSizeMenu() = default;

TCategoryPanel* TSizeMenu::Target() const
{
    return m_target;
}

} // namespace Larkspan
