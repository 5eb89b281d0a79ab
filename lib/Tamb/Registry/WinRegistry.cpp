#include "Tamb/Registry/WinRegistry.h"

#include <array>
#include <utility>

namespace Tamb {
namespace {

using Platform::TRegistryStore;
using Platform::TRegistryValue;
using Platform::TRegistryValueType;

struct THiveNames {
    TRegistryHive hive;
    std::array<const char*, 3> names; // unused slots are nullptr
};

// Tried hive by hive, in this order.
constexpr THiveNames kHiveNames[] = {
    {TRegistryHive::ClassesRoot, {"HKEY_CLASSES_ROOT", "HKCR", "HKEY_CLASSES"}},
    {TRegistryHive::CurrentUser, {"HKEY_CURRENT_USER", "HKCU", "HKEY_USER"}},
    {TRegistryHive::LocalMachine, {"HKEY_LOCAL_MACHINE", "HKLM", "HKEY_MACHINE"}},
    {TRegistryHive::Users, {"HKEY_USERS", "HKU", nullptr}},
    {TRegistryHive::CurrentConfig, {"HKEY_CURRENT_CONFIG", "HKCC", "HKEY_CONFIG"}},
    {TRegistryHive::PerformanceData, {"HKEY_PERFORMANCE_DATA", "HKPD", nullptr}},
    {TRegistryHive::DynData, {"HKEY_DYN_DATA", "HKEY_DD", nullptr}},
};

const QLatin1Char kSep('\\');

// Splits "a\b\c\" into the parent "a\b\" and the last segment "c".
std::pair<QString, QString> SplitLast(const QString& path)
{
    QStringList segments = TRegistryStore::SplitKeyPath(path);
    if (segments.isEmpty()) {
        return {};
    }
    const QString last = segments.takeLast();
    return {segments.join(kSep), last};
}

[[noreturn]] void Fail(const QString& message)
{
    throw TRegistryError(message);
}

TRegistryValue ReadTyped(TRegistryHive hive, const QString& path, const QString& name, TRegistryValueType type)
{
    const std::optional<TRegistryValue> value = TRegistryStore(hive).ReadValue(path, name);
    if (!value) {
        Fail(QStringLiteral("The registry value \"%1\" does not exist.").arg(name));
    }
    if (value->Type != type) {
        Fail(QStringLiteral("Invalid data type for \"%1\".").arg(name));
    }
    return *value;
}

// Copies a key with everything in it between two stores, key by key.
void CopyTree(const TRegistryStore& from, const QString& fromPath, TRegistryStore& to, const QString& toPath, int depth)
{
    if (depth > 200) {
        Fail(QStringLiteral("The registry key path is nested too deeply."));
    }
    to.CreateKey(toPath);
    for (const QString& name : from.ValueNames(fromPath)) {
        if (const auto value = from.ReadValue(fromPath, name)) {
            to.WriteValue(toPath, name, *value);
        }
    }
    for (const QString& child : from.KeyNames(fromPath)) {
        CopyTree(from, fromPath + kSep + child, to, toPath + kSep + child, depth + 1);
    }
}

} // namespace

TWinRegistry::TWinRegistry() = default;

template <typename T, typename F>
T TWinRegistry::Guard(T fallback, F&& work)
{
    try {
        return work();
    } catch (const TRegistryError&) {
        if (!m_silenceErrors) {
            throw;
        }
        return fallback;
    }
}

void TWinRegistry::ResetRegistryMode()
{
    m_registryMode = TRegistryMode::Windows64;
}

bool TWinRegistry::WinModeLoaded() const
{
    return m_registryMode != TRegistryMode::Unloaded;
}

TKeyLocation TWinRegistry::ResolveKeyLocation(const QString& KeyLocation, TRegistryHive DefaultHive, bool AutoHive)
{
    QString text = KeyLocation;
    if (!text.endsWith(kSep)) {
        text += kSep;
    }
    static const QString computer = QStringLiteral("Computer\\");
    if (text.startsWith(computer)) {
        text.remove(0, computer.size());
    }
    TKeyLocation result{DefaultHive, text};
    if (AutoHive) {
        const qsizetype end = text.indexOf(kSep);
        TRegistryHive hive{};
        if (end >= 0 && StringToHiveEx(text.left(end).toUpper(), hive)) {
            result.Hive = hive;
            result.Path = text.mid(end + 1);
        }
    }
    return result;
}

QString TWinRegistry::ResolveKeyLocation(const QString& KeyLocation)
{
    const TKeyLocation location = ResolveKeyLocation(KeyLocation, m_defaultHive, m_autoHive);
    m_hive = location.Hive;
    return location.Path;
}

bool TWinRegistry::KeyExists(const QString& KeyLocation)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        const auto [parent, last] = SplitLast(path);
        const TRegistryStore store(m_hive);
        if (last.isEmpty()) {
            return true; // the hive itself
        }
        if (!store.KeyExists(parent)) {
            return false;
        }
        return store.KeyNames(parent).contains(last, Qt::CaseInsensitive);
    });
}

bool TWinRegistry::CreateKey(const QString& KeyLocation)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        TRegistryStore(m_hive).CreateKey(path);
        return true;
    });
}

bool TWinRegistry::DeleteKey(const QString& KeyLocation)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        return TRegistryStore(m_hive).DeleteKey(path);
    });
}

bool TWinRegistry::CloneKey(const QString& KeyLocation)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        const auto [parent, last] = SplitLast(path);
        if (last.isEmpty()) {
            Fail(QStringLiteral("A hive cannot be cloned."));
        }
        const QString target = parent + kSep + last + QStringLiteral(" - Copy");
        TRegistryStore store(m_hive);
        if (store.KeyExists(target)) {
            Fail(QStringLiteral("The registry key \"%1\" already exists.").arg(target));
        }
        store.CopyKey(path, target);
        return true;
    });
}

bool TWinRegistry::RenameKey(const QString& KeyLocation, const QString& NewName)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        const auto [parent, last] = SplitLast(path);
        if (last.isEmpty() || NewName.isEmpty() || NewName.contains(kSep)) {
            Fail(QStringLiteral("The registry key cannot be renamed to \"%1\".").arg(NewName));
        }
        if (last == NewName) {
            return true;
        }
        TRegistryStore store(m_hive);
        const QString target = parent + kSep + NewName;
        if (last.compare(NewName, Qt::CaseInsensitive) == 0) {
            // A change of case only: the key has to pass through another name.
            QString temporary = parent + kSep + last + QStringLiteral(" - Renaming");
            while (store.KeyExists(temporary)) {
                temporary += QLatin1Char('_');
            }
            store.CopyKey(path, temporary);
            store.DeleteKey(path);
            store.CopyKey(temporary, target);
            store.DeleteKey(temporary);
            return true;
        }
        if (store.KeyExists(target)) {
            Fail(QStringLiteral("The registry key \"%1\" already exists.").arg(target));
        }
        store.CopyKey(path, target);
        store.DeleteKey(path);
        return true;
    });
}

bool TWinRegistry::CopyKey(const QString& From, const QString& To)
{
    return Guard(false, [&] {
        const QString fromPath = ResolveKeyLocation(From);
        const TRegistryHive fromHive = m_hive;
        const QString toPath = ResolveKeyLocation(To);
        TRegistryStore target(m_hive);
        if (fromHive == m_hive) {
            target.CopyKey(fromPath, toPath);
        } else {
            const TRegistryStore source(fromHive);
            if (!source.KeyExists(fromPath)) {
                Fail(QStringLiteral("The registry key \"%1\" does not exist.").arg(From));
            }
            CopyTree(source, fromPath, target, toPath, 0);
        }
        return true;
    });
}

bool TWinRegistry::MoveKey(const QString& From, const QString& To)
{
    return Guard(false, [&] {
        const bool silenced = m_silenceErrors;
        m_silenceErrors = false;
        try {
            CopyKey(From, To);
            DeleteKey(From);
        } catch (...) {
            m_silenceErrors = silenced;
            throw;
        }
        m_silenceErrors = silenced;
        return true;
    });
}

QStringList TWinRegistry::GetKeyNames(const QString& KeyLocation)
{
    return Guard(QStringList(), [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        return TRegistryStore(m_hive).KeyNames(path);
    });
}

QStringList TWinRegistry::GetValueNames(const QString& KeyLocation)
{
    return Guard(QStringList(), [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        return TRegistryStore(m_hive).ValueNames(path);
    });
}

bool TWinRegistry::GetValueExists(const QString& KeyLocation, const QString& ValueName)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        const TRegistryStore store(m_hive);
        if (!store.KeyExists(path)) {
            Fail(QStringLiteral("The registry key \"%1\" does not exist.").arg(KeyLocation));
        }
        return store.ReadValue(path, ValueName).has_value();
    });
}

bool TWinRegistry::DeleteValue(const QString& KeyLocation, const QString& ValueName)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        return TRegistryStore(m_hive).DeleteValue(path, ValueName);
    });
}

QString TWinRegistry::GetStringValue(const QString& KeyLocation, const QString& ValueName)
{
    return Guard(QString(), [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        return ReadTyped(m_hive, path, ValueName, TRegistryValueType::String).Data.toString();
    });
}

qint32 TWinRegistry::GetIntValue(const QString& KeyLocation, const QString& ValueName)
{
    return Guard(qint32(0), [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        return qint32(ReadTyped(m_hive, path, ValueName, TRegistryValueType::Integer).Data.toInt());
    });
}

qint64 TWinRegistry::GetInt64Value(const QString& KeyLocation, const QString& ValueName)
{
    return Guard(qint64(0), [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        return qint64(ReadTyped(m_hive, path, ValueName, TRegistryValueType::Int64).Data.toLongLong());
    });
}

bool TWinRegistry::GetBoolValue(const QString& KeyLocation, const QString& ValueName)
{
    return GetIntValue(KeyLocation, ValueName) != 0;
}

QByteArray TWinRegistry::GetBinaryValue(const QString& KeyLocation, const QString& ValueName)
{
    return Guard(QByteArray(), [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        return ReadTyped(m_hive, path, ValueName, TRegistryValueType::Binary).Data.toByteArray();
    });
}

bool TWinRegistry::WriteValue(const QString& KeyLocation, const QString& ValueName, const QString& Value)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        TRegistryStore(m_hive).WriteValue(path, ValueName, TRegistryValue::String(Value));
        return true;
    });
}

bool TWinRegistry::WriteValue(const QString& KeyLocation, const QString& ValueName, const char* Value)
{
    return WriteValue(KeyLocation, ValueName, QString::fromUtf8(Value));
}

bool TWinRegistry::WriteValue(const QString& KeyLocation, const QString& ValueName, qint32 Value)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        TRegistryStore(m_hive).WriteValue(path, ValueName, TRegistryValue::Integer(Value));
        return true;
    });
}

bool TWinRegistry::WriteValue(const QString& KeyLocation, const QString& ValueName, bool Value)
{
    return WriteValue(KeyLocation, ValueName, qint32(Value ? 1 : 0));
}

bool TWinRegistry::WriteInt64Value(const QString& KeyLocation, const QString& ValueName, qint64 Value)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        TRegistryStore(m_hive).WriteValue(path, ValueName, TRegistryValue::Int64(Value));
        return true;
    });
}

bool TWinRegistry::WriteBinaryValue(const QString& KeyLocation, const QString& ValueName, const QByteArray& Value)
{
    return Guard(false, [&] {
        const QString path = ResolveKeyLocation(KeyLocation);
        TRegistryStore(m_hive).WriteValue(path, ValueName, TRegistryValue::Binary(Value));
        return true;
    });
}

TRegistryHive TWinRegistry::StringToHive(const QString& Name, TRegistryHive Default)
{
    TRegistryHive hive{};
    return StringToHiveEx(Name, hive) ? hive : Default;
}

bool TWinRegistry::StringToHiveEx(const QString& Name, TRegistryHive& Hive)
{
    for (const THiveNames& entry : kHiveNames) {
        for (const char* name : entry.names) {
            if (name && Name == QLatin1String(name)) {
                Hive = entry.hive;
                return true;
            }
        }
    }
    return false;
}

QString TWinRegistry::HiveToString(TRegistryHive Hive)
{
    return Platform::HiveName(Hive);
}

// ---- TQuickReg ----------------------------------------------------------------

bool TQuickReg::CreateKey(const QString& KeyLocation)
{
    return TWinRegistry().CreateKey(KeyLocation);
}

bool TQuickReg::KeyExists(const QString& KeyLocation)
{
    return TWinRegistry().KeyExists(KeyLocation);
}

bool TQuickReg::DeleteKey(const QString& KeyLocation)
{
    return TWinRegistry().DeleteKey(KeyLocation);
}

bool TQuickReg::RenameKey(const QString& KeyLocation, const QString& NewName)
{
    return TWinRegistry().RenameKey(KeyLocation, NewName);
}

QString TQuickReg::GetStringValue(const QString& KeyLocation, const QString& ValueName)
{
    return TWinRegistry().GetStringValue(KeyLocation, ValueName);
}

qint32 TQuickReg::GetIntValue(const QString& KeyLocation, const QString& ValueName)
{
    return TWinRegistry().GetIntValue(KeyLocation, ValueName);
}

bool TQuickReg::GetBoolValue(const QString& KeyLocation, const QString& ValueName)
{
    return TWinRegistry().GetBoolValue(KeyLocation, ValueName);
}

bool TQuickReg::WriteValue(const QString& KeyLocation, const QString& ValueName, const QString& Value)
{
    return TWinRegistry().WriteValue(KeyLocation, ValueName, Value);
}

bool TQuickReg::WriteValue(const QString& KeyLocation, const QString& ValueName, const char* Value)
{
    return TWinRegistry().WriteValue(KeyLocation, ValueName, Value);
}

bool TQuickReg::WriteValue(const QString& KeyLocation, const QString& ValueName, qint32 Value)
{
    return TWinRegistry().WriteValue(KeyLocation, ValueName, Value);
}

bool TQuickReg::WriteValue(const QString& KeyLocation, const QString& ValueName, bool Value)
{
    return TWinRegistry().WriteValue(KeyLocation, ValueName, Value);
}

bool TQuickReg::ValueExists(const QString& KeyLocation, const QString& ValueName)
{
    return TWinRegistry().GetValueExists(KeyLocation, ValueName);
}

bool TQuickReg::DeleteValue(const QString& KeyLocation, const QString& ValueName)
{
    return TWinRegistry().DeleteValue(KeyLocation, ValueName);
}

} // namespace Tamb
