#include "shell/ui/MainLayout.h"

#include "shell/ui/CategoryPanel.h"
#include "shell/ui/CategoryStack.h"
#include "shell/ui/ConsoleMenu.h"
#include "shell/ui/EditorMenu.h"
#include "shell/ui/PanelResizer.h"
#include "shell/ui/SizeMenu.h"
#include "shell/ui/SplitterSync.h"

#include <QAction>

namespace Larkspan {

TMainLayout::TMainLayout(TMain& main)
    : QObject(&main), m_main(main), m_sizeMenu(new TSizeMenu(&main)),
      m_splitterSync(new TSplitterSync([&main] { return main.AppSettings().SyncSplitSizes; }, this)),
      m_editorMenu(new TEditorMenu(main, &main)), m_consoleMenu(new TConsoleMenu(&main))
{
    setObjectName(QStringLiteral("MainLayout"));
    SyncSplitters();
    BuildHttpPanels();
    m_resizer = std::make_unique<TPanelResizer>(main, *m_sizeMenu, m_pointer, [this] {
        TCategoryStack* http = Stack(TToolTab::Http);
        return http ? http->Panels() : QList<TCategoryPanel*>();
    });
    main.ConnectCommand(TMenuCommand::ResizePanel, [this] { ResizePanel(); });
    main.Command(TMenuCommand::ResizePanel)->setEnabled(true);
}

TMainLayout::~TMainLayout() = default;

const QStringList& TMainLayout::HttpPanelCaptions()
{
    static const QStringList kCaptions{QStringLiteral("Headers"), QStringLiteral("Body"), QStringLiteral("History")};
    return kCaptions;
}

TCategoryStack* TMainLayout::Stack(TToolTab tab) const
{
    return qobject_cast<TCategoryStack*>(m_main.ConfigColumn(tab));
}

TCategoryPanel* TMainLayout::HttpPanel(const QString& caption) const
{
    const qsizetype index = HttpPanelCaptions().indexOf(caption);
    return index >= 0 && index < m_httpPanels.size() ? m_httpPanels[index].data() : nullptr;
}

void TMainLayout::SyncSplitters()
{
    for (int i = 0; i < kToolTabCount; ++i)
        m_splitterSync->Register(m_main.Splitter(static_cast<TToolTab>(i)));
}

void TMainLayout::BuildHttpPanels()
{
    TCategoryStack* http = Stack(TToolTab::Http);
    if (!http)
        return;
    for (const QString& caption : HttpPanelCaptions()) {
        TCategoryPanel* panel = http->Panel(caption);
        if (!panel)
            panel = http->AddPanel(caption);
        if (panel)
            m_sizeMenu->AttachToHeader(panel);
        m_httpPanels.append(panel);
    }
}

void TMainLayout::ResizePanel()
{
    m_resizer->Run();
}

} // namespace Larkspan
