#include "shell/ui/PanelResizer.h"

#include "shell/Shell.h"
#include "shell/ui/CategoryPanel.h"
#include "shell/ui/PointerState.h"
#include "shell/ui/SizeMenu.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace Larkspan {

TPanelResizer::TPanelResizer(IShell& shell, TSizeMenu& menu, const IPointerState& pointer,
                             TCandidates candidates)
    : m_shell(shell), m_menu(menu), m_pointer(pointer), m_candidates(std::move(candidates))
{
}

TCategoryPanel* TPanelResizer::PanelAt(const QPoint& globalPos) const
{
    for (TCategoryPanel* panel : m_candidates()) {
        if (panel && panel->isVisible() && panel->ClientAreaOnScreen().contains(globalPos))
            return panel;
    }
    return nullptr;
}

void TPanelResizer::Run()
{
    QPointer<TCategoryPanel> picked;
    m_shell.WaitForAction(
        QStringLiteral("Resizing panel"), QStringLiteral("Click on a panel to resize it!"),
        [this, &picked](bool& resolved) {
            if (!m_pointer.LeftButtonDown())
                return;
            if (TCategoryPanel* panel = PanelAt(m_pointer.Position())) {
                picked = panel;
                resolved = true;
            }
        },
        [this, &picked] {
            // Nothing picked means the wait was cancelled.
            if (!picked)
                return;
            // The menu must not open under a held button, or the release
            // would choose an item.
            while (m_pointer.LeftButtonDown()) {
                QThread::msleep(1);
                QCoreApplication::processEvents();
            }
            if (picked)
                m_menu.PopupFor(picked, m_pointer.Position());
        });
}

} // namespace Larkspan
