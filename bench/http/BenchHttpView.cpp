// How long the window is blocked when the Plain view shows a 200 MB body that
// is one line, against the Hex view showing the same body in the same run.
#include "http/RequestData.h"
#include "http/ui/ResponseArea.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Larkspan;

namespace {

constexpr qsizetype kBodySize = qsizetype(200) * 1024 * 1024;
constexpr int kRuns = 3;

// Milliseconds from choosing the view until the window has drawn it.
double ShowView(TResponseArea& area, int view)
{
    QElapsedTimer timer;
    timer.start();
    area.SetResponseView(view);
    area.repaint();
    QCoreApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList wanted = QCoreApplication::arguments().mid(1);
    if (!wanted.isEmpty() && !wanted.contains(QStringLiteral("http_plain_view_200mb_ui_block_ms"))) {
        return 0;
    }
    TRequestData current;
    AllocateRequestData(current);
    current.URL = QStringLiteral("http://127.0.0.1/");
    current.Response = QByteArray(kBodySize, 'a');
    std::vector<double> plain;
    std::vector<double> hex;
    for (int run = 0; run < kRuns; ++run) {
        TResponseArea area(current);
        area.resize(1200, 800);
        area.show();
        QCoreApplication::processEvents();
        area.ClearResponse();
        hex.push_back(ShowView(area, TResponseArea::Hex));
        plain.push_back(ShowView(area, TResponseArea::Plain));
    }
    std::sort(plain.begin(), plain.end());
    std::sort(hex.begin(), hex.end());
    std::printf("bench http_plain_view_200mb_ui_block_ms = %.1f ms (goal 100; Hex view %.1f ms)\n",
                plain[plain.size() / 2], hex[hex.size() / 2]);
    return 0;
}
