#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace Platform {

// The registry of this platform: a file-backed store with the hives, keys and
// typed values of the Windows registry, shared by the programs and the
// installer script.
//
// Location. Each hive is one file, "<hive name>.json" (for instance
// "HKEY_CURRENT_USER.json"), in a hive folder:
//   - HKEY_CURRENT_USER: $XDG_CONFIG_HOME/tamberlo-registry/ (per user);
//   - every other hive: /var/lib/tamberlo-registry/ (only root may write there);
//   - when the environment variable TAMBERLO_REGISTRY_ROOT is set and not
//     empty, every hive file lives directly in that folder instead (tests and
//     private installations).
//
// Format. A JSON document
//   { "format": "tamberlo-registry", "version": 1, "root": KEY }
// where KEY is
//   { "name": "...", "values": [ VALUE... ], "keys": [ KEY... ] }
// and VALUE is
//   { "name": "...", "type": "string" | "integer" | "int64" | "binary", "data": ... }
// with "data" a JSON string for "string", a number for "integer" (32 bits)
// and "int64" (kept as a decimal string so no precision is lost), and
// Base64 text for "binary". The root key's name is empty. Key and value names
// are compared without regard to case and keep the case they were created
// with, as on Windows; the empty value name is the key's default value. Key
// names never become file names, so no name (not even "..", "/" or "\") can
// reach outside the store.
//
// Consistency. Every operation reads the hive file afresh; every change is a
// read-modify-write under a lock file ("<hive file>.lock") and replaces the
// file atomically, so readers never see half a file and concurrent writers do
// not lose each other's changes. A file that does not parse is never
// overwritten: reads and writes on that hive fail until it is repaired.

enum class TRegistryHive {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
    CurrentConfig,
    PerformanceData,
    DynData,
};

enum class TRegistryValueType {
    String,
    Integer, // 32-bit signed, as REG_DWORD
    Int64,   // as REG_QWORD
    Binary,
};

struct TRegistryValue {
    TRegistryValueType Type = TRegistryValueType::String;
    // QString for String, qint32 for Integer, qint64 for Int64, QByteArray for Binary.
    QVariant Data;

    static TRegistryValue String(const QString& text);
    static TRegistryValue Integer(qint32 number);
    static TRegistryValue Int64(qint64 number);
    static TRegistryValue Binary(const QByteArray& bytes);

    friend bool operator==(const TRegistryValue& a, const TRegistryValue& b)
    {
        return a.Type == b.Type && a.Data == b.Data;
    }
};

// A store failure: unreadable or damaged hive file, no right to write, a
// missing key where one is needed.
class TRegistryError : public std::runtime_error {
public:
    explicit TRegistryError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The canonical name of a hive ("HKEY_CURRENT_USER" ...).
QString HiveName(TRegistryHive hive);

// Folder holding the file of `hive`, honouring TAMBERLO_REGISTRY_ROOT.
QString RegistryHiveFolder(TRegistryHive hive);

// One hive. Key paths are relative to the hive, segments separated by "\";
// empty segments (doubled or trailing separators) are ignored, so "" and "\"
// name the hive's root key. All operations throw TRegistryError when the hive
// file cannot be read or written; a hive file that does not exist yet is an
// empty hive.
class TRegistryStore final {
public:
    explicit TRegistryStore(TRegistryHive hive);
    // A store whose hive file lives in `folder` (whatever the environment says).
    TRegistryStore(TRegistryHive hive, const QString& folder);

    TRegistryHive Hive() const { return m_hive; }
    QString FilePath() const { return m_filePath; }

    bool KeyExists(const QString& keyPath) const;
    // Creates the key and its missing parents. Returns false when it existed.
    bool CreateKey(const QString& keyPath);
    // Deletes the key with all its values and subkeys. Returns false when it
    // did not exist. The root key cannot be deleted (throws).
    bool DeleteKey(const QString& keyPath);
    // Copies `from` with everything in it to `to` (created, parents too);
    // values and subkeys already in `to` are replaced. Throws when `from` is
    // missing or `to` lies inside `from`.
    void CopyKey(const QString& from, const QString& to);

    // Names of the subkeys and values of a key, in creation order; throws
    // when the key does not exist.
    QStringList KeyNames(const QString& keyPath) const;
    QStringList ValueNames(const QString& keyPath) const;

    // Nothing when the key or the value does not exist.
    std::optional<TRegistryValue> ReadValue(const QString& keyPath, const QString& valueName) const;
    // Writes a value into an existing key (throws when the key is missing, as
    // opening it without creating it would).
    void WriteValue(const QString& keyPath, const QString& valueName, const TRegistryValue& value);
    // Returns false when the key or value did not exist.
    bool DeleteValue(const QString& keyPath, const QString& valueName);

    // Splits a key path into its non-empty segments.
    static QStringList SplitKeyPath(const QString& keyPath);

private:
    TRegistryHive m_hive;
    QString m_filePath;
};

} // namespace Platform
