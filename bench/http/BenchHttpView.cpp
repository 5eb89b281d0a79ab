// How long the window is blocked when the Plain view shows a 200 MB body that
// is one line, against the Hex view showing the same body in the same run:
// the longest time the event loop does not turn, from choosing the view until
// a few seconds after (the editor lays out its text on idle turns).
#include "http/RequestData.h"
#include "http/ui/ResponseArea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Larkspan;

namespace {

constexpr qsizetype kBodySize = qsizetype(200) * 1024 * 1024;
constexpr int kRuns = 3;

constexpr int kWatchMs = 5000;

// The longest turn of the event loop, in milliseconds, from choosing the view on.
double ShowView(TResponseArea& area, int view)
{
    QElapsedTimer turn;
    double longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, static_cast<double>(turn.nsecsElapsed()) / 1e6);
        turn.start();
    });
    QTimer::singleShot(0, [&] {
        turn.start();
        area.SetResponseView(view);
        area.repaint();
        longest = std::max(longest, static_cast<double>(turn.nsecsElapsed()) / 1e6);
        turn.start();
        tick.start();
    });
    QEventLoop loop;
    QTimer::singleShot(kWatchMs, &loop, &QEventLoop::quit);
    loop.exec();
    return longest;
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
