#pragma once

#include "platform/RegistryStore.h"

#include <QString>
#include <QStringList>

namespace Tamb {

using Platform::TRegistryError;
using Platform::TRegistryHive;

// Which registry view operations use. This platform has one view; the mode is
// kept so code written for both views reads the same.
enum class TRegistryMode {
    Unloaded,
    Windows32,
    Windows64,
    Automatic,
};

// A key location split into its hive and the key path relative to it.
struct TKeyLocation {
    TRegistryHive Hive = TRegistryHive::CurrentUser;
    QString Path; // relative to Hive, "\"-separated, ending with "\" unless it is the hive itself ("")
};

// Registry helper working on key locations such as
// "HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"
// (a leading "Computer\" as copied from a registry editor is allowed; the
// hive may be given by any of its short names, in any case). One instance
// per use. While SilenceErrors is set (the default) failures give default
// results (false, empty, 0) instead of throwing TRegistryError.
class TWinRegistry final {
public:
    TWinRegistry();

    TRegistryHive DefaultHive() const { return m_defaultHive; }
    void SetDefaultHive(TRegistryHive hive) { m_defaultHive = hive; }
    // When set (the default) the first segment of a key location names the hive.
    bool AutoHive() const { return m_autoHive; }
    void SetAutoHive(bool value) { m_autoHive = value; }
    bool SilenceErrors() const { return m_silenceErrors; }
    void SetSilenceErrors(bool value) { m_silenceErrors = value; }
    TRegistryMode RegistryMode() const { return m_registryMode; }
    // The hive of the last operation.
    TRegistryHive Hive() const { return m_hive; }

    // Selects the 64-bit view.
    void ResetRegistryMode();
    bool WinModeLoaded() const;

    // Key-location grammar: a trailing "\" is added when missing; a leading
    // "Computer\" segment is dropped; with AutoHive, a first segment that
    // upper-cased is a hive name selects that hive and is dropped; otherwise
    // the location is relative to DefaultHive.
    static TKeyLocation ResolveKeyLocation(const QString& KeyLocation, TRegistryHive DefaultHive, bool AutoHive);
    // The same with this instance's settings; also sets Hive().
    QString ResolveKeyLocation(const QString& KeyLocation);

    // Whether the key exists (its parent is opened and searched for it).
    bool KeyExists(const QString& KeyLocation);
    // Creates the key with its missing parents; true when it exists afterwards.
    bool CreateKey(const QString& KeyLocation);
    // Deletes the key with all its values and subkeys; true when it was deleted.
    bool DeleteKey(const QString& KeyLocation);
    // Copies the key into a sibling named "<name> - Copy"; true on success.
    bool CloneKey(const QString& KeyLocation);
    // Gives the key a new name within the same parent.
    bool RenameKey(const QString& KeyLocation, const QString& NewName);
    // Copies the key to another location (also across hives), then deletes the original.
    bool MoveKey(const QString& From, const QString& To);
    // Copies the key with everything in it to another location (also across hives).
    bool CopyKey(const QString& From, const QString& To);
    QStringList GetKeyNames(const QString& KeyLocation);
    QStringList GetValueNames(const QString& KeyLocation);

    bool GetValueExists(const QString& KeyLocation, const QString& ValueName);
    bool DeleteValue(const QString& KeyLocation, const QString& ValueName);

    // Typed reads; a missing key or value, or a value of another type, is an
    // error (silenced: empty, 0, false).
    QString GetStringValue(const QString& KeyLocation, const QString& ValueName);
    qint32 GetIntValue(const QString& KeyLocation, const QString& ValueName);
    qint64 GetInt64Value(const QString& KeyLocation, const QString& ValueName);
    bool GetBoolValue(const QString& KeyLocation, const QString& ValueName); // an integer, not 0 = true
    QByteArray GetBinaryValue(const QString& KeyLocation, const QString& ValueName);

    // Typed writes into an existing key; true on success.
    bool WriteValue(const QString& KeyLocation, const QString& ValueName, const QString& Value);
    bool WriteValue(const QString& KeyLocation, const QString& ValueName, const char* Value);
    bool WriteValue(const QString& KeyLocation, const QString& ValueName, qint32 Value);
    bool WriteValue(const QString& KeyLocation, const QString& ValueName, bool Value);
    bool WriteInt64Value(const QString& KeyLocation, const QString& ValueName, qint64 Value);
    bool WriteBinaryValue(const QString& KeyLocation, const QString& ValueName, const QByteArray& Value);

    // Hive names, compared exactly (case-sensitive): "HKEY_CURRENT_USER",
    // "HKCU", "HKEY_USER" and so on.
    static TRegistryHive StringToHive(const QString& Name, TRegistryHive Default = TRegistryHive::CurrentUser);
    static bool StringToHiveEx(const QString& Name, TRegistryHive& Hive);
    static QString HiveToString(TRegistryHive Hive);

private:
    template <typename T, typename F>
    T Guard(T fallback, F&& work);

    TRegistryMode m_registryMode = TRegistryMode::Unloaded;
    TRegistryHive m_hive = TRegistryHive::CurrentUser;
    TRegistryHive m_defaultHive = TRegistryHive::CurrentUser;
    bool m_autoHive = true;
    bool m_silenceErrors = true;
};

// The same helper as one-call operations, each on a fresh TWinRegistry.
class TQuickReg final {
public:
    TQuickReg() = delete;

    static bool CreateKey(const QString& KeyLocation);
    static bool KeyExists(const QString& KeyLocation);
    static bool DeleteKey(const QString& KeyLocation);
    static bool RenameKey(const QString& KeyLocation, const QString& NewName);
    static QString GetStringValue(const QString& KeyLocation, const QString& ValueName);
    static qint32 GetIntValue(const QString& KeyLocation, const QString& ValueName);
    static bool GetBoolValue(const QString& KeyLocation, const QString& ValueName);
    static bool WriteValue(const QString& KeyLocation, const QString& ValueName, const QString& Value);
    static bool WriteValue(const QString& KeyLocation, const QString& ValueName, const char* Value);
    static bool WriteValue(const QString& KeyLocation, const QString& ValueName, qint32 Value);
    static bool WriteValue(const QString& KeyLocation, const QString& ValueName, bool Value);
    static bool ValueExists(const QString& KeyLocation, const QString& ValueName);
    static bool DeleteValue(const QString& KeyLocation, const QString& ValueName);
};

} // namespace Tamb
