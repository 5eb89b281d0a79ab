// Start-up time of the workbench: from launching the program to its main
// window being on screen. Run from the build's bin/ folder with a display.
//
// The program is started with LARKSPAN_EXIT_WHEN_SHOWN=1, which makes it print
// "shown" as soon as the main window is exposed and then quit; the time is
// taken when that line arrives, so shutting down is not counted. Every run uses
// the same private home folder, so nothing of the real user's is read or
// written; one warm-up run, not counted, fills the font caches there.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

constexpr int kRuns = 5;
constexpr int kRunTimeoutMs = 30000;
constexpr double kGoalMs = 500;

QString ProgramPath()
{
    const QStringList candidates = {
        QDir::current().filePath(QStringLiteral("Larkspan")),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Larkspan")),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isExecutable()) {
            return QFileInfo(candidate).absoluteFilePath();
        }
    }
    return {};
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
    if (!keys.isEmpty() && !keys.contains(QStringLiteral("startup_ms"))) {
        return 0;
    }
    const QString program = ProgramPath();
    if (program.isEmpty()) {
        std::fprintf(stderr, "bench_startup: Larkspan not found (run from the build's bin/ folder)\n");
        return 1;
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "bench_startup: no temporary folder\n");
        return 1;
    }
    const QProcessEnvironment environment = Environment(home.path());

    if (!TimeOneStart(program, environment)) {
        std::fprintf(stderr, "bench_startup: the main window never showed (is there a display?)\n");
        return 1;
    }
    double total = 0;
    for (int run = 0; run < kRuns; ++run) {
        const std::optional<double> ms = TimeOneStart(program, environment);
        if (!ms) {
            std::fprintf(stderr, "bench_startup: run %d did not show the main window\n", run + 1);
            return 1;
        }
        total += *ms;
    }
    std::printf("bench startup_ms = %.1f ms (goal %.0f)\n", total / kRuns, kGoalMs);
    return 0;
}
