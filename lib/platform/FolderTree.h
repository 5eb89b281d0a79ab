#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Platform {

// A folder opened for removal by file descriptors, so that what is checked is
// what is deleted: nothing is looked up by path again once the folder is
// open, no symbolic link is ever followed and the walk stays on the folder's
// own file system. Names are handled as the bytes they are on disk.
class TOpenedFolder final {
public:
    enum class TState {
        Opened,     // a real folder, open
        Link,       // the last component is a symbolic link (only the link may go)
        Missing,    // nothing at the path
        NotAFolder, // something else than a folder or a link
        Failed,     // could not be looked at; see Error()
    };

    // Opens `path` (absolute; trailing "/" and "/." are dropped) without
    // following a link in its last component. Links above it are followed:
    // RealPath() tells where the folder really is.
    static TOpenedFolder Open(const QString& path);

    TOpenedFolder(TOpenedFolder&& other) noexcept;
    TOpenedFolder& operator=(TOpenedFolder&& other) noexcept;
    TOpenedFolder(const TOpenedFolder&) = delete;
    TOpenedFolder& operator=(const TOpenedFolder&) = delete;
    ~TOpenedFolder();

    TState State() const { return m_state; }
    QString Error() const { return m_error; }
    // The path with the dropped trailing parts, as shown in messages.
    QString Path() const { return m_path; }
    // Opened: where the open folder is. Link: where the link itself is (its
    // folder resolved, then its name). Empty when it cannot be told.
    QString RealPath() const;
    // Link: the real path of what the link leads to; empty for a dangling link.
    QString LinkTargetRealPath() const;

    // Whether the folder (Opened) or the link's target (Link) holds a regular
    // file of this name; a link of that name does not count.
    bool HoldsFile(const QString& name) const;

    // Link: removes the link itself. Returns false with `error` set when it stays.
    bool RemoveLink(QString* error);

    struct TRemoval {
        bool Gone = false;     // nothing is left at the path
        QStringList Problems;  // what stayed behind and why, one line each
    };
    // Opened: removes everything inside, then the folder itself. Entries that
    // cannot be removed, and other file systems mounted inside, stay and are
    // reported. Missing permissions are granted only on the folders being
    // removed, through their own descriptors.
    TRemoval RemoveTree();

private:
    TOpenedFolder() = default;
    void Close();

    TState m_state = TState::Failed;
    QString m_path;
    QString m_error;
    QByteArray m_name;  // last component
    int m_parent = -1;  // O_PATH descriptor of the containing folder
    int m_folder = -1;  // O_PATH descriptor of the folder (Opened)
};

} // namespace Platform
