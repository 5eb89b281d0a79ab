#include "uninstaller/Session.h"
#include "uninstaller/Startup.h"
#include "uninstaller/ui/FXThemeManager.h"
#include "uninstaller/ui/MainUnit.h"
#include "uninstaller/ui/UninstallerHost.h"

#include "Tamb/Console/Console.h"
#include "Tamb/Languages/AppLanguage.h"
#include "Tamb/Languages/LanguageException.h"

#include "platform/Launcher.h"


#include <QApplication>

#include <cstdio>
#include <cstring>
#include <optional>


namespace {

// Silent and help runs need no display: without one, Qt draws off screen
// instead of ending the program.
void ChoosePlatformWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Started elevated, the run takes its folders and registry store from its
    // own account: the caller's environment must not steer a root removal.
    if (Platform::StartedElevated()) {
        Platform::UseOwnAccountFolders();
    }
    Tamb::sysconsole::TakeInheritedConsole();
    if (argc >= 2 && std::strcmp(argv[1], Uninstaller::SelfDeleteHelperSwitch) == 0) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) {
            arguments.append(QString::fromLocal8Bit(argv[i]));
        }
        return Uninstaller::RunSelfDeleteHelper(arguments);
    }

    ChoosePlatformWithoutDisplay();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TamberloUninstaller"));
    FXThemeManager::ApplyDesktopTheme();

    Uninstaller::TUninstallSession session;
    session.CommandLine = Uninstaller::TCommandLine::FromProcess();
    TUninstallerHost host;

    try {
        std::optional<QString> languageSwitch;
        if (session.CommandLine.HasSwitch(QStringLiteral("language"))) {
            languageSwitch = session.CommandLine.GetSwitchValue(QStringLiteral("language"));
        }
        Tamb::SelectStartupLanguage(languageSwitch);
    } catch (const Tamb::TLanguageException& error) {
        Uninstaller::FailAndExit(host, error.Message(), Uninstaller::ExitFailed);
    }

    session.IsAdmin = Uninstaller::IsAdministrator();
    Uninstaller::LoadAppInfo(session, host);
    Uninstaller::RunFromTempCopy(session, host);
    Uninstaller::ProcessCommandLine(session, host);

    TUninstaller window(session, host);
    host.SetWindow(&window);
    window.show();
    app.exec();
    return session.ExitCode;
}
