// tamberlo-reg: reads and writes the registry store from scripts.
//
//   tamberlo-reg write-string LOCATION NAME VALUE   (creates the key when missing)
//   tamberlo-reg write-int LOCATION NAME VALUE
//   tamberlo-reg read LOCATION NAME                 (prints the value)
//   tamberlo-reg key-exists LOCATION                (exit code 0 yes, 1 no)
//   tamberlo-reg delete-key LOCATION
//   tamberlo-reg shell-folder NAME                  (the user's shell folder)
//   tamberlo-reg common-shell-folder NAME           (the all-users shell folder)
//   tamberlo-reg expand TEXT                        (ExpandPath)
//   tamberlo-reg shortcut FOLDER NAME PROGRAM [ICON] (writes FOLDER/NAME.desktop starting PROGRAM
//                                                    in its own folder, prints its path)
//   tamberlo-reg check-install-folder PREFIX        (exit 0 and the installation id to use when
//                                                    PREFIX may take an installation, else exit 1
//                                                    and why; the uninstaller's own judgement)
//   tamberlo-reg write-install-manifest PREFIX ID [PATH...]  (the installation record in PREFIX)
//
// LOCATION is a key location such as "HKCU\SOFTWARE\Vendor\Product". The
// store honours TAMBERLO_REGISTRY_ROOT and the XDG variables. Exit code 2
// with a message on standard error for any failure.

#include "Tamb/Registry/ShellFolders.h"
#include "Tamb/Registry/WinRegistry.h"
#include "platform/DesktopEntry.h"
#include "uninstaller/InstallTarget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>

namespace {

int Usage()
{
    std::fputs("usage: tamberlo-reg write-string|write-int LOCATION NAME VALUE\n"
               "       tamberlo-reg read LOCATION NAME\n"
               "       tamberlo-reg key-exists|delete-key LOCATION\n"
               "       tamberlo-reg shell-folder|common-shell-folder NAME\n"
               "       tamberlo-reg expand TEXT\n"
               "       tamberlo-reg shortcut FOLDER NAME PROGRAM [ICON]\n"
               "       tamberlo-reg check-install-folder PREFIX\n"
               "       tamberlo-reg write-install-manifest PREFIX ID [PATH...]\n",
               stderr);
    return 2;
}

void Print(const QString& text)
{
    std::fputs(qUtf8Printable(text + QLatin1Char('\n')), stdout);
}

// `raw`: the arguments as the bytes they were given, for paths that must be
// checked before anything decodes them.
int Run(const QStringList& args, const QList<QByteArray>& raw)
{
    if (args.isEmpty()) {
        return Usage();
    }
    const QString command = args.first();
    const int count = int(args.size()) - 1;
    Tamb::TWinRegistry registry;
    registry.SetSilenceErrors(false);

    if ((command == QLatin1String("write-string") || command == QLatin1String("write-int")) && count == 3) {
        registry.CreateKey(args[1]);
        if (command == QLatin1String("write-string")) {
            registry.WriteValue(args[1], args[2], args[3]);
        } else {
            bool ok = false;
            const qint32 number = args[3].toInt(&ok);
            if (!ok) {
                std::fputs("tamberlo-reg: not a 32-bit integer\n", stderr);
                return 2;
            }
            registry.WriteValue(args[1], args[2], number);
        }
        return 0;
    }
    if (command == QLatin1String("read") && count == 2) {
        const Tamb::TKeyLocation location =
            Tamb::TWinRegistry::ResolveKeyLocation(args[1], registry.DefaultHive(), registry.AutoHive());
        const auto value = Platform::TRegistryStore(location.Hive).ReadValue(location.Path, args[2]);
        if (!value) {
            std::fputs("tamberlo-reg: no such value\n", stderr);
            return 1;
        }
        Print(value->Type == Platform::TRegistryValueType::Binary ? QString::fromLatin1(value->Data.toByteArray().toHex())
                                                                  : value->Data.toString());
        return 0;
    }
    if (command == QLatin1String("key-exists") && count == 1) {
        return registry.KeyExists(args[1]) ? 0 : 1;
    }
    if (command == QLatin1String("delete-key") && count == 1) {
        registry.DeleteKey(args[1]);
        return 0;
    }
    if (command == QLatin1String("shell-folder") && count == 1) {
        Print(Tamb::GetUserShellFolder(args[1]));
        return 0;
    }
    if (command == QLatin1String("common-shell-folder") && count == 1) {
        Print(Tamb::GetCommonShellFolder(args[1]));
        return 0;
    }
    if (command == QLatin1String("expand") && count == 1) {
        Print(Tamb::ExpandPath(args[1]));
        return 0;
    }
    if (command == QLatin1String("shortcut") && (count == 3 || count == 4)) {
        Platform::TDesktopEntry entry;
        entry.Name = args[2];
        entry.Program = args[3];
        entry.Icon = count == 4 ? args[4] : QString();
        // The programs read their data files from the working folder.
        entry.WorkingFolder = QFileInfo(args[3]).absolutePath();
        const QString file = Tamb::ShortcutFilePath(args[1], args[2]);
        QString error;
        if (!Platform::WriteDesktopEntry(file, entry, &error)) {
            std::fputs(qUtf8Printable(QStringLiteral("tamberlo-reg: %1: %2\n").arg(file, error)), stderr);
            return 2;
        }
        Print(file);
        return 0;
    }
    if (command == QLatin1String("check-install-folder") && count == 1) {
        const Uninstaller::TInstallTarget target = Uninstaller::CheckInstallTarget(raw.at(1));
        if (!target.Accepted) {
            std::fputs(qUtf8Printable(QStringLiteral("cannot install into \"%1\": %2\n").arg(args[1], target.Why)),
                       stderr);
            return 1;
        }
        Print(target.Id);
        return 0;
    }
    if (command == QLatin1String("write-install-manifest") && count >= 2) {
        QString error;
        if (!Uninstaller::WriteInstallManifest(raw.at(1), args[2], args.mid(3), &error)) {
            std::fputs(qUtf8Printable(QStringLiteral("tamberlo-reg: %1\n").arg(error)), stderr);
            return 2;
        }
        return 0;
    }
    return Usage();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        QList<QByteArray> raw;
        for (int i = 1; i < argc; ++i) {
            raw.append(QByteArray(argv[i]));
        }
        return Run(app.arguments().mid(1), raw);
    } catch (const Platform::TRegistryError& error) {
        std::fputs(qUtf8Printable(QStringLiteral("tamberlo-reg: %1\n").arg(error.Message())), stderr);
        return 2;
    }
}
