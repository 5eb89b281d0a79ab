#pragma once

#include <QString>

namespace Uninstaller {

// Deletes a folder with everything in it, for paths that come from outside
// (the registration key, the environment). Refuses paths whose removal would
// wreck the system or the user's home, and never follows a symbolic link: a
// link inside the folder is removed, its target is left alone.
class TFolderRemoval final {
public:
    enum class TResult {
        Removed,     // the folder is gone, or only entries that could not be removed stayed behind
        NotAFolder,  // nothing (or no folder) at the path
        Refused,     // the path must not be deleted
    };

    TFolderRemoval() = delete;

    // Empty when the path may be deleted, else why it may not.
    static QString RefusalReason(const QString& path);

    // Clears write protection, removes files and empty folders depth first,
    // skips entries that cannot be removed, then removes the folder itself.
    // A path that is itself a symbolic link is removed as a link.
    static TResult DeleteFolderTree(const QString& path, QString* error = nullptr);
};

} // namespace Uninstaller
