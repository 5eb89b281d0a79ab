#pragma once

#include "shell/ui/PointerState.h"
#include "shell/ui/UIMain.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace Larkspan {

class TCategoryPanel;
class TCategoryStack;
class TConsoleMenu;
class TEditorMenu;
class TPanelResizer;
class TSizeMenu;
class TSplitterSync;

// The main window's layout behaviours: splitters that move together, the
// category panels of the configuration columns with their size menu and the
// "Resize panel" command, and the context menus shared by the editors and
// consoles.
class TMainLayout final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMainLayout)

public:
    // Call once the tabs and the menu bar exist.
    explicit TMainLayout(TMain& main);
    ~TMainLayout() override;

    // The configuration column of a tab.
    TCategoryStack* Stack(TToolTab tab) const;
    // The HTTP column's "Headers", "Body" and "History" panels.
    TCategoryPanel* HttpPanel(const QString& caption) const;

    TSizeMenu* SizeMenu() const { return m_sizeMenu; }
    TSplitterSync* SplitterSync() const { return m_splitterSync; }
    TEditorMenu* EditorMenu() const { return m_editorMenu; }
    TConsoleMenu* ConsoleMenu() const { return m_consoleMenu; }

    // The "Resize panel" command.
    void ResizePanel();

    static const QStringList& HttpPanelCaptions();

private:
    void BuildHttpPanels();
    void SyncSplitters();

    TMain& m_main;
    // Found by their first captions: the "Body" caption changes with the method.
    QList<QPointer<TCategoryPanel>> m_httpPanels;
    TSystemPointer m_pointer;
    TSizeMenu* m_sizeMenu;
    TSplitterSync* m_splitterSync;
    TEditorMenu* m_editorMenu;
    TConsoleMenu* m_consoleMenu;
    std::unique_ptr<TPanelResizer> m_resizer;
};

} // namespace Larkspan
