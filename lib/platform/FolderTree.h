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

    // One file read from the folder (Opened) or the link's target (Link).
    struct TFileRead {
        enum class TState {
            Read,       // Data holds the whole file
            Missing,    // no entry of that name
            NotAFile,   // a link, a folder, a device, a pipe...
            TooLarge,   // more than the given bound
            Failed,     // see Error
        } State = TState::Failed;
        QByteArray Data;
        QString Error;
    };
    // Reads the regular file `name` (a link is never followed, a pipe or a
    // device never opened) of at most `maxBytes` bytes.
    TFileRead ReadFile(const QByteArray& name, qint64 maxBytes) const;

    // Writes the regular file `name` as one step (a new file renamed over the
    // old one; a link of that name is replaced, never followed). Opened only.
    bool WriteFile(const QByteArray& name, const QByteArray& data, QString* error);
    // Removes the file `name` (never a folder). A missing one is no error.
    bool RemoveFile(const QByteArray& name, QString* error);

    // One entry of a listing, its path relative to the folder ("a/b").
    struct TEntry {
        enum class TKind { File, Folder, Other } Kind = TKind::Other;
        QByteArray Path;
    };
    // Everything in the folder (Opened or the link's target), links not
    // followed (they list as Other), folders before what they hold. False
    // when the tree holds more than `maxEntries` entries or cannot be read.
    bool List(QList<TEntry>& entries, int maxEntries) const;

    // Why the folder itself could not be removed once empty (no right to
    // change its parent, a mount point, an immutable folder...), or empty.
    QString RemovalObstacle() const;

    // Link: removes the link itself. Returns false with `error` set when it stays.
    bool RemoveLink(QString* error);

    struct TRemoval {
        bool Gone = false;     // nothing is left at the path
        QStringList Problems;  // what stayed behind and why, one line each
    };
    // Opened: removes everything inside, then the folder itself. Entries that
    // cannot be removed, and other file systems mounted inside, stay and are
    // reported. Missing permissions are granted only on the folders being
    // removed, through their own descriptors. `last` names an entry directly
    // in the folder that goes only once everything else is gone: when
    // anything stays, so does it.
    TRemoval RemoveTree(const QByteArray& last = {});

private:
    TOpenedFolder() = default;
    void Close();
    // A descriptor of the folder (Opened) or of the link's target (Link) for
    // the caller to close; -1 when there is none.
    int ContentFolder() const;

    TState m_state = TState::Failed;
    QString m_path;
    QString m_error;
    QByteArray m_name;  // last component
    int m_parent = -1;  // O_PATH descriptor of the containing folder
    int m_folder = -1;  // O_PATH descriptor of the folder (Opened)
};

} // namespace Platform
