// The pieces the socket tools share, under the loads where packet tools
// usually give up:
//
//   bench packets_100k_s = X s (goal 1)          100,000 packets of 64 bytes from a worker into a visible list
//   bench packets_ui_gap_ms = X ms (goal 100)    longest gap of a 10 ms UI timer meanwhile
//   bench packet_overhead_bytes = X B (goal 64)  memory a packet costs above its payload
//   bench console_100k_s = X s (goal 2)          100,000 entries through EditorWriteLog into a visible console
//   bench hexview_open_100mb_ms = X ms (goal 100) a 100 MB payload opened and scrolled to its end
//
// Needs a display (run under xvfb-run -a).

#include "BenchSupport.h"

#include "shell/Prompts.h"
#include "shell/ui/shared/Console.h"
#include "shell/ui/shared/HexView.h"
#include "sockets/ui/PacketListView.h"
#include "sockets/RequestList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QTableView>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>

using namespace Larkspan;
using namespace Larkspan::Bench;

namespace {

constexpr int Count = 100000;



void BenchPackets()
{
    TSilentPrompts prompts;
    TRequestList list(TRequestList::TRowKind::WithHost);
    TPacketListView view(list, prompts, QStringLiteral("ListView4"), QStringLiteral("ATBinHex2"));
    if (!ShowWidget(view, 1000, 600)) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&list] {
        const QString host = QStringLiteral("192.168.10.20");
        for (int i = 0; i < Count; ++i) {
            list.Recieve(QByteArray(64, static_cast<char>(i)), host, static_cast<quint16>(40000 + i % 100));
        }
    });
    const double gap = RunUntil([&list] { return list.Count() == Count; });
    view.List()->viewport()->repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    worker.join();
    std::printf("bench packets_100k_s = %.3f s (goal 1)\n", seconds);
    std::printf("bench packets_ui_gap_ms = %.1f ms (goal 100)\n", gap);
}

void BenchOverhead()
{
    TRequestList list(TRequestList::TRowKind::WithHost);
    const QString host = QStringLiteral("192.168.10.20");
    // Small blocks and the large ones the allocator maps by themselves.
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const size_t before = inUse();
    for (int i = 0; i < Count; ++i) {
        list.Recieve(QByteArray(64, static_cast<char>(i)), host, 40000);
        if (i % 1000 == 999) {
            list.Flush();
        }
    }
    list.Flush();
    const size_t after = inUse();
    const double overhead = (static_cast<double>(after) - static_cast<double>(before) - 64.0 * Count) / Count;
    std::printf("bench packet_overhead_bytes = %.1f B (goal 64)\n", overhead);
}

void BenchConsole()
{
    TConsole console;
    if (!ShowWidget(console, 1000, 600)) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&console] {
        for (int i = 0; i < Count; ++i) {
            EditorWriteLog(&console, QStringLiteral("CONNECTION"), QColor(0x32, 0xCD, 0x32),
                           QStringLiteral("Peer 192.168.10.20:%1 sent 64 bytes.").arg(40000 + i % 100));
        }
    });
    const double gap = RunUntil([&console] { return console.document()->blockCount() == Count + 1; });
    console.viewport()->repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    worker.join();
    std::printf("bench console_100k_s = %.3f s (goal 2)\n", seconds);
    std::printf("bench console_ui_gap_ms = %.1f ms (goal 100)\n", gap);
}

void BenchHexView()
{
    QByteArray payload(100 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < payload.size(); i += 4096) {
        payload[i] = static_cast<char>(i / 4096);
    }
    THexView view;
    if (!ShowWidget(view, 800, 600)) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    view.SetData(payload);
    view.ScrollToEnd();
    view.viewport()->repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (view.TopRow() + view.VisibleRows() < view.RowCount()) {
        std::fprintf(stderr, "the hex view did not reach the end\n");
    }
    std::printf("bench hexview_open_100mb_ms = %.1f ms (goal 100)\n", ms);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList keys = app.arguments().mid(1);
    if (Wanted(keys, {"packet_overhead_bytes"})) {
        BenchOverhead();
    }
    if (Wanted(keys, {"packets_100k_s", "packets_ui_gap_ms"})) {
        BenchPackets();
    }
    if (Wanted(keys, {"console_100k_s", "console_ui_gap_ms"})) {
        BenchConsole();
    }
    if (Wanted(keys, {"hexview_open_100mb_ms"})) {
        BenchHexView();
    }
    std::fflush(stdout);
    return 0;
}
