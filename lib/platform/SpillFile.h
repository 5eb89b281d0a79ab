#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace Platform {

// A private scratch file for bytes that do not fit in memory: written by
// appending, read back by offset, and gone as soon as it is closed. On Linux
// the file has no name from the moment it is made (only its descriptor holds
// it), so a crash leaves nothing behind in the temporary folder.
//
// Not thread-safe: the owner serialises calls.
class TSpillFile final {
public:
    ~TSpillFile();
    TSpillFile(const TSpillFile&) = delete;
    TSpillFile& operator=(const TSpillFile&) = delete;

    // A new file in `folder` (the temporary folder when empty); null, with
    // `error` set, when it cannot be made.
    static std::unique_ptr<TSpillFile> Create(const QString& folder, QString& error);
    // A new file kept in memory (anonymous shared memory where the system has
    // it, else a file in the temporary folder). Writing into it lets the
    // system hand out its pages directly, which costs far less than touching
    // freshly allocated memory page by page.
    static std::unique_ptr<TSpillFile> CreateInMemory(QString& error);

    // Appends `data`; returns the offset it was written at, or -1 with
    // `error` set (a full disk, say). A failed append leaves no partial bytes
    // counted.
    qint64 Append(const QByteArray& data, QString& error);
    // `size` bytes at `offset`; empty when they cannot be read.
    QByteArray Read(qint64 offset, qint64 size) const;
    // Room for `size` bytes past the end, starting on a page boundary; its
    // offset. Nothing is written: the room takes no space until it is.
    qint64 Reserve(qint64 size);
    // Writes `size` bytes at `offset`; false, with `error` set, when they do
    // not all go in.
    bool WriteAt(qint64 offset, const char* data, qint64 size, QString& error);
    // Reads `size` bytes at `offset` into `into`; false when they cannot all
    // be read.
    bool ReadInto(qint64 offset, char* into, qint64 size) const;
    // Forgets every byte: the file is empty again.
    void Clear();
    // Gives the space of bytes that are no longer needed back to the system.
    void Discard(qint64 offset, qint64 size);
    qint64 Size() const { return m_size; }

private:
    explicit TSpillFile(int descriptor);

    int m_descriptor;
    qint64 m_size = 0;
};

} // namespace Platform
