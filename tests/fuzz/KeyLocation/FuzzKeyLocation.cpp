// Key-location grammar: never crashes; the path part is well formed and the
// hive changes only when the location names one.
#include "Tamb/Registry/WinRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool autoHive : {true, false}) {
        const Tamb::TKeyLocation location =
            Tamb::TWinRegistry::ResolveKeyLocation(text, Tamb::TRegistryHive::Users, autoHive);
        if (!location.Path.isEmpty() && !location.Path.endsWith(QLatin1Char('\\'))) {
            std::abort();
        }
        if (!autoHive && location.Hive != Tamb::TRegistryHive::Users) {
            std::abort();
        }
        if (location.Path.size() > text.size() + 1) {
            std::abort();
        }
        // Resolving the hive-relative path again under the same hive, without
        // hive names, gives it back unchanged.
        if (!location.Path.isEmpty()) {
            const Tamb::TKeyLocation again =
                Tamb::TWinRegistry::ResolveKeyLocation(location.Path, location.Hive, false);
            if (again.Hive != location.Hive ||
                (again.Path != location.Path && !location.Path.startsWith(QStringLiteral("Computer\\")))) {
                std::abort();
            }
        }
        for (const QString& segment : Platform::TRegistryStore::SplitKeyPath(location.Path)) {
            if (segment.isEmpty() || segment.contains(QLatin1Char('\\'))) {
                std::abort();
            }
        }
        Tamb::TRegistryHive hive{};
        if (Tamb::TWinRegistry::StringToHiveEx(text, hive) &&
            Tamb::TWinRegistry::StringToHive(Tamb::TWinRegistry::HiveToString(hive)) != hive) {
            std::abort();
        }
    }
    return 0;
}
