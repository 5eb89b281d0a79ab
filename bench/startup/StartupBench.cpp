// Start-up time of the workbench: from launching the program to its main
// window being on screen, and the same for a bare Qt Widgets program with one
// QMainWindow built with the same flags, measured in the same run, so that
// start-up cannot grow unnoticed as the tools arrive. Run from the build's
// bin/ folder with a display.
//
// The programs are started with LARKSPAN_EXIT_WHEN_SHOWN=1, which makes the
// workbench print "shown" as soon as the main window is exposed and then quit
// (the bare program always does); the time is taken when that line arrives,
// so shutting down is not counted. Every run uses the same private home
// folder, so nothing of the real user's is read or written. The data folder
// there holds settings, templates and window status, so start-up loads them
// as it does for a user who has saved them. One warm-up run of each, not
// counted, fills the font caches; the two programs then take turns.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

constexpr int kRuns = 5;
constexpr int kRunTimeoutMs = 30000;
constexpr double kGoalMs = 500;
constexpr double kGoalRatio = 1.5;

const QString kStartupKey = QStringLiteral("startup_ms");
const QString kRatioKey = QStringLiteral("startup_vs_bare_qt_ratio");

QString FindProgram(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isExecutable()) {
            return QFileInfo(candidate).absoluteFilePath();
        }
    }
    return {};
}

QString ProgramPath()
{
    return FindProgram({
        QDir::current().filePath(QStringLiteral("Larkspan")),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Larkspan")),
    });
}

QString BareProgramPath()
{
    return FindProgram({QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("startup_bare_qt_window"))});
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Settings, templates and window status as a user who has saved them has.
bool SeedDataFolder(const QString& configHome)
{
    const QString data = configHome + QStringLiteral("/Tamberlo Software/Larkspan/");
    return WriteFile(data + QStringLiteral("config.ini"),
                     "[General]\r\nTheme index=0\r\nUpdate checking=0\r\nUpdate check interval=5\r\n"
                     "Load last project on startup=0\r\nSync split menu sizes=1\r\n\r\n"
                     "[Advanced]\r\nException handling=2\r\n\r\n[Modules]\r\nUse Edge WebView2=1\r\n")
           && WriteFile(data + QStringLiteral("templates/header.template"),
                        "\xEF\xBB\xBF" "Accept: */*\r\nUser-Agent: Larkspan\r\n")
           && WriteFile(data + QStringLiteral("templates/body.template"), "\xEF\xBB\xBF{}\r\n")
           && WriteFile(data + QStringLiteral("status.ini"),
                        "[Last session]\r\nSplitsize network-protocol=300\r\nSplitsize TCP server=310\r\n"
                        "Netpanel size headers=150\r\nAlpha blend=255\r\n")
           && WriteFile(data + QStringLiteral("form.ini"),
                        "[Main]\r\nState=0\r\nLeft=40\r\nTop=40\r\nWidth=1336\r\nHeight=760\r\nScale=1\r\n"
                        "Restore data=0\r\n");
}

QProcessEnvironment Environment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto folder = [&home](const QString& sub) {
        const QString path = home + sub;
        QDir().mkpath(path);
        return path;
    };
    environment.insert(QStringLiteral("HOME"), folder(QStringLiteral("/home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder(QStringLiteral("/home/.config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder(QStringLiteral("/home/.local/share")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), folder(QStringLiteral("/home/.local/state")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder(QStringLiteral("/home/.cache")));
    environment.insert(QStringLiteral("TAMBERLO_REGISTRY_ROOT"), folder(QStringLiteral("/registry")));
    environment.insert(QStringLiteral("LARKSPAN_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    return environment;
}

// Milliseconds until the main window was shown, nothing when it never was.
std::optional<double> TimeOneStart(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    std::optional<double> shownAfter;
    QByteArray output;
    while (!shownAfter && timer.elapsed() < kRunTimeoutMs) {
        if (!process.waitForReadyRead(kRunTimeoutMs - static_cast<int>(timer.elapsed()))) {
            break;
        }
        output += process.readAllStandardOutput();
        if (output.contains("shown\n")) {
            shownAfter = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        }
    }
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return shownAfter;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList keys = app.arguments().mid(1);
    const bool wantStartup = keys.isEmpty() || keys.contains(kStartupKey);
    const bool wantRatio = keys.isEmpty() || keys.contains(kRatioKey);
    if (!wantStartup && !wantRatio) {
        return 0;
    }
    const QString program = ProgramPath();
    const QString bare = BareProgramPath();
    if (program.isEmpty() || bare.isEmpty()) {
        std::fprintf(stderr, "bench_startup: Larkspan or startup_bare_qt_window not found "
                             "(run from the build's bin/ folder)\n");
        return 1;
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "bench_startup: no temporary folder\n");
        return 1;
    }
    const QProcessEnvironment environment = Environment(home.path());
    if (!SeedDataFolder(environment.value(QStringLiteral("XDG_CONFIG_HOME")))) {
        std::fprintf(stderr, "bench_startup: cannot write the settings files\n");
        return 1;
    }

    if (!TimeOneStart(program, environment) || !TimeOneStart(bare, environment)) {
        std::fprintf(stderr, "bench_startup: a window never showed (is there a display?)\n");
        return 1;
    }
    double total = 0;
    double bareTotal = 0;
    for (int run = 0; run < kRuns; ++run) {
        const std::optional<double> ms = TimeOneStart(program, environment);
        const std::optional<double> bareMs = TimeOneStart(bare, environment);
        if (!ms || !bareMs) {
            std::fprintf(stderr, "bench_startup: run %d did not show a window\n", run + 1);
            return 1;
        }
        total += *ms;
        bareTotal += *bareMs;
    }
    if (wantStartup) {
        std::printf("bench %s = %.1f ms (goal %.0f)\n", qPrintable(kStartupKey), total / kRuns, kGoalMs);
    }
    if (wantRatio) {
        std::printf("bench %s = %.2f ratio (goal <= %.1f)\n", qPrintable(kRatioKey), total / bareTotal, kGoalRatio);
    }
    return 0;
}
