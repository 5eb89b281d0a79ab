#include "shell/ui/MainStatus.h"

#include "shell/ui/CategoryPanel.h"
#include "shell/ui/MainLayout.h"
#include "shell/ui/UIMain.h"

#include <QDataStream>
#include <QIODevice>
#include <QSplitter>

#include <algorithm>
#include <numeric>

namespace Larkspan::MainStatus {
namespace {

// The tabs whose left column widths are kept, in the file's order; the
// "Web Sockets" and "UPnP" columns are not.
constexpr std::array<TToolTab, TWindowStatus::kSplitSizeCount> kSplitTabs = {
    TToolTab::Http, TToolTab::TcpServer, TToolTab::UdpServer, TToolTab::TcpClient, TToolTab::UdpClient,
    TToolTab::PortScanner,
};

TCategoryPanel* HttpPanel(const TMain& main, int index)
{
    const QStringList& captions = TMainLayout::HttpPanelCaptions();
    return main.WindowLayout() ? main.WindowLayout()->HttpPanel(captions.value(index)) : nullptr;
}

// The width of the left column. A splitter on a page not yet shown has no
// real size, so its columns are squeezed into a default one; what it gives
// them once shown is the size it keeps for them, read from its saved state.
int LeftWidth(const QSplitter& splitter)
{
    if (splitter.isVisible())
        return splitter.sizes().value(0);
    QByteArray state = splitter.saveState();
    QDataStream in(&state, QIODevice::ReadOnly);
    qint32 marker = 0;
    qint32 version = 0;
    QList<int> sizes;
    in >> marker >> version >> sizes;
    return in.status() == QDataStream::Ok && !sizes.isEmpty() ? sizes.first() : splitter.sizes().value(0);
}

void SetLeftWidth(QSplitter& splitter, int width)
{
    const QList<int> sizes = splitter.sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    splitter.setSizes({width, std::max(0, total - width)});
}

} // namespace

TWindowStatus Collect(const TMain& main)
{
    TWindowStatus status;
    for (int i = 0; i < TWindowStatus::kSplitSizeCount; ++i) {
        if (const QSplitter* splitter = main.Splitter(kSplitTabs[i]))
            status.SplitSizes[i] = LeftWidth(*splitter);
    }
    for (int i = 0; i < TWindowStatus::kPanelSizeCount; ++i) {
        if (const TCategoryPanel* panel = HttpPanel(main, i))
            status.PanelHeights[i] = panel->ExpandedHeight();
    }
    status.AlphaBlend = main.FormOpacity();
    status.LastUpdateCheck = main.AppSettings().LastUpdateCheck;
    return status;
}

void Apply(TMain& main, const TWindowStatus& status)
{
    for (int i = 0; i < TWindowStatus::kSplitSizeCount; ++i) {
        if (QSplitter* splitter = main.Splitter(kSplitTabs[i]))
            SetLeftWidth(*splitter, status.SplitSizes[i]);
    }
    for (int i = 0; i < TWindowStatus::kPanelSizeCount; ++i) {
        if (TCategoryPanel* panel = HttpPanel(main, i))
            panel->SetExpandedHeight(status.PanelHeights[i]);
    }
    main.SetFormOpacity(status.AlphaBlend);
    main.AppSettings().LastUpdateCheck = status.LastUpdateCheck;
}

} // namespace Larkspan::MainStatus
