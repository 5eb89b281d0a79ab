#pragma once

#include <QList>
#include <QPoint>

#include <functional>

namespace Larkspan {

class IPointerState;
class IShell;
class TCategoryPanel;
class TSizeMenu;

// The "Resize panel" command: waits until the user presses the left button
// over one of the candidate panels, then, once the button is released, offers
// the size menu for that panel at the pointer.
class TPanelResizer final {
public:
    using TCandidates = std::function<QList<TCategoryPanel*>()>;

    TPanelResizer(IShell& shell, TSizeMenu& menu, const IPointerState& pointer, TCandidates candidates);

    void Run();

    // The first visible candidate whose client area holds `globalPos`.
    TCategoryPanel* PanelAt(const QPoint& globalPos) const;

private:
    IShell& m_shell;
    TSizeMenu& m_menu;
    const IPointerState& m_pointer;
    TCandidates m_candidates;
};

} // namespace Larkspan
