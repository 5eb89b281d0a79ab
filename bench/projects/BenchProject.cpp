// Loading and saving a large project through the real tabs: the seven editors
// hold 10 MB of text in all (80-character lines, some of them not ASCII).
// Loading reads the file and fills every tab; saving reads every tab and
// writes the file, flushed to the disk. The peer, measured in the same run,
// is Qt's own INI reader (QSettings) on the same file and a plain write of
// the same bytes with the flush.
//
//   bench project_load_ms = X ms (goal 100)
//   bench project_save_ms = X ms (goal 100)
//
// Needs a display (run under xvfb-run -a).

#include "discovery/ui/PortScanTab.h"
#include "discovery/ui/UPnPTab.h"
#include "http/ui/HttpTab.h"
#include "platform/AtomicFile.h"
#include "../../tests/support/IdleGateway.h"
#include "projects/ProjectFile.h"
#include "projects/ui/ProjectTabs.h"
#include "shell/ScriptedPrompts.h"
#include "shell/ui/CategoryStack.h"
#include "shell/ui/UIMain.h"
#include "sockets/ui/PacketLists.h"
#include "sockets/ui/TCPClientTab.h"
#include "sockets/ui/TCPServerTab.h"
#include "sockets/ui/UDPClientTab.h"
#include "sockets/ui/UDPServerTab.h"
#include "sockets/ui/WebSocketTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Larkspan;

namespace {

constexpr qsizetype kTotalText = 10 * 1024 * 1024;
constexpr int kEditors = 7;
constexpr int kRounds = 3;

QString EditorText(int editor)
{
    QString text;
    text.reserve(kTotalText / kEditors + 100);
    for (int line = 0; text.size() < kTotalText / kEditors; ++line) {
        QString row = QStringLiteral("%1 %2 ").arg(editor).arg(line);
        row += line % 7 == 0 ? QStringLiteral("caf\u00E9 \u20AC \u4E2D ") : QString();
        row = row.leftJustified(78, u'x');
        text += row + QStringLiteral("\r\n");
    }
    return text;
}

qint64 Best(const std::function<void()>& work)
{
    qint64 best = -1;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        const qint64 ms = timer.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

bool Wanted(int argc, char** argv, const char* key)
{
    if (argc <= 1) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], key) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const bool load = Wanted(argc, argv, "project_load_ms");
    const bool save = Wanted(argc, argv, "project_save_ms");
    if (!load && !save) {
        return 0;
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));

    TScriptedPrompts prompts;
    LarkspanTest::TIdleGateway gateway;
    auto main = std::make_unique<TMain>(&prompts);
    CreatePacketLists(*main);
    TProjectTabs tabs(*main);
    auto* http = new THttpTab(*main, static_cast<TCategoryStack*>(main->ConfigColumn(TToolTab::Http)),
                              main->WorkArea(TToolTab::Http));
    main->WorkArea(TToolTab::Http)->layout()->addWidget(http);
    tabs.Attach(http);
    const auto socketTab = [&]<class TTab>(TToolTab which) {
        auto* tab = new TTab(*main, main->StopAllRegistry(), *main->RequestList(which), main->ConfigPanels(which),
                             main->WorkArea(which));
        main->WorkArea(which)->layout()->addWidget(tab);
        tabs.Attach(tab);
    };
    socketTab.operator()<TTCPServerTab>(TToolTab::TcpServer);
    socketTab.operator()<TUDPServerTab>(TToolTab::UdpServer);
    socketTab.operator()<TTCPClientTab>(TToolTab::TcpClient);
    socketTab.operator()<TUDPClientTab>(TToolTab::UdpClient);
    socketTab.operator()<TWebSocketTab>(TToolTab::WebSockets);
    auto* upnp = new TUPnPTab(*main, gateway, main->ConfigPanels(TToolTab::Upnp), main->WorkArea(TToolTab::Upnp));
    tabs.Attach(upnp);
    auto* scanner = new TPortScanTab(*main, main->StopAllRegistry(), [&] { return &main->MacVendorTable(); },
                                     main->ConfigPanels(TToolTab::PortScanner), main->WorkArea(TToolTab::PortScanner));
    tabs.Attach(scanner);
    main->show();
    (void)QTest::qWaitForWindowExposed(main.get());

    TProjectData data;
    QString* editors[kEditors] = {&data.Http.Headers,      &data.Http.Body,         &data.TcpServer.Send.Text,
                                  &data.UdpServer.Send.Text, &data.TcpClient.Send.Text, &data.UdpClient.Send.Text,
                                  &data.WebSocket.Send.Text};
    for (int i = 0; i < kEditors; ++i) {
        *editors[i] = EditorText(i);
    }
    const QString path = dir.filePath(QStringLiteral("large.ini"));
    QString error;
    if (!ProjectFile::Save(path, data, &error)) {
        std::fprintf(stderr, "cannot write the project: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "project file: %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));

    const qint64 loadMs = Best([&] {
        const TProjectRead read = ProjectFile::ReadFile(path);
        tabs.Load(read.Data);
        QApplication::processEvents();
    });
    const qint64 peerLoadMs = Best([&] {
        QSettings settings(path, QSettings::IniFormat);
        for (const QString& key : settings.allKeys()) {
            (void)QByteArray::fromBase64(settings.value(key).toString().toLatin1());
        }
    });
    const QString savedPath = dir.filePath(QStringLiteral("saved.ini"));
    const qint64 saveMs = Best([&] {
        if (!ProjectFile::Save(savedPath, tabs.Save(), &error)) {
            std::fprintf(stderr, "cannot save: %s\n", qPrintable(error));
            std::exit(1);
        }
    });
    QFile saved(savedPath);
    saved.open(QIODevice::ReadOnly);
    const QByteArray bytes = saved.readAll();
    const qint64 peerSaveMs = Best([&] {
        Platform::WriteFileAtomically(dir.filePath(QStringLiteral("peer.ini")), bytes, true);
    });
    std::fprintf(stderr, "peer: QSettings reads it in %lld ms; writing its bytes with the flush takes %lld ms\n",
                 static_cast<long long>(peerLoadMs), static_cast<long long>(peerSaveMs));
    if (load) {
        std::printf("bench project_load_ms = %lld ms (goal 100)\n", static_cast<long long>(loadMs));
    }
    if (save) {
        std::printf("bench project_save_ms = %lld ms (goal 100)\n", static_cast<long long>(saveMs));
    }
    main->StopAll();
    main.reset();
    return 0;
}
