#pragma once

#include <QString>

namespace Tamb {

// The console helper of the uninstaller: a GUI program that writes its notices
// to the console only when it was started from a command shell. On Linux the
// inherited standard output is that console; "attaching" just marks it used.
class sysconsole final {
public:
    sysconsole() = delete;

    // True when the parent process is a command shell, or when the program
    // that handed this run over said its own caller was one.
    static bool ConsoleCalled();

    // The variable through which a run that hands over to a child of its own
    // passes on whether its caller was a command shell ("1" or "0").
    static constexpr const char* InheritedConsoleVariable = "TAMBERLO_CONSOLE_CALLED";
    // Takes that variable from the environment (and removes it, so that
    // programs started later do not inherit it). Call once at start.
    static void TakeInheritedConsole();
    static QString GetParentProcessName();

    // Whether an executable name is one of the command shells.
    static bool IsCommandShell(const QString& executableName);

    // Marks the console connected when it is not yet and either `force` is set
    // or ConsoleCalled holds. Returns true only when it connected now.
    static bool Connect(bool force);
    static void Disconnect();
    static bool Connected();

    // Writes the text and a line end to the standard output when connected or
    // when a Connect without force succeeds.
    static void QuickOutput(const QString& text);

private:
    static bool s_connected;
    static int s_inherited; // -1 none, else 0 or 1
};

} // namespace Tamb
