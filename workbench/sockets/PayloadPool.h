#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {
class TSpillFile;
}

namespace Larkspan {

// The bytes of every packet list, within one memory budget.
//
// Payloads are packed into chunks (small ones share a chunk of their list, a
// large one has its own). Chunks in memory live in a memory file rather than
// in arrays of their own: writing into it lets the system hand out whole pages
// at once, where filling fresh arrays pays a fault for every page, and the
// caller's buffer is never kept, so it can be reused for the next read. A
// list's chunk of small payloads fills in a buffer of the list's own and goes
// into the file in one write when it is full, not a write per payload. Once
// the chunks in memory exceed the budget, the oldest go to a scratch file
// that only this run of the program can see, so memory follows the budget,
// not the traffic, and every byte can still be read back. Any thread; workers
// store their packets as they record them.
class TPayloadPool final {
public:
    static constexpr qint64 DefaultBudget = 256LL << 20;

    // Where a payload is; `Size` bytes at `Offset` of chunk `Chunk`.
    struct TRef {
        std::uint32_t Chunk = 0;
        std::uint32_t Offset = 0;
        std::uint32_t Size = 0;
    };

    explicit TPayloadPool(qint64 budget = DefaultBudget, QString spillFolder = {});
    ~TPayloadPool();
    TPayloadPool(const TPayloadPool&) = delete;
    TPayloadPool& operator=(const TPayloadPool&) = delete;

    void SetBudget(qint64 bytes);
    qint64 Budget() const;
    // Told once when the scratch file cannot take more (payloads then stay in
    // memory beyond the budget rather than being lost), and once when memory
    // itself cannot (those payloads read back empty).
    void SetErrorHandler(std::function<void(const QString&)> handler);

    // A new owner (one packet list); its payloads are released together.
    int NewOwner();
    TRef Put(int owner, const QByteArray& data);
    QByteArray Get(const TRef& ref) const;
    // Forgets every payload of `owner`.
    void Release(int owner);

    qint64 InMemory() const;
    qint64 OnDisk() const;

private:
    struct TChunk {
        qint64 MemoryOffset = -1; // where it lies in the memory file while in memory
        qint64 FileOffset = -1;   // where it lies in the scratch file once spilled
        std::uint32_t Used = 0;
        std::uint32_t Capacity = 0;
        int Owner = -1;
        bool Released = false;
        bool Lost = false; // memory could not take its bytes
    };

    std::uint32_t NewChunk(int owner, qsizetype capacity);
    struct TOpenChunk {
        qint64 Chunk = -1;  // the chunk small payloads go into, -1 none
        QByteArray Staged;  // its bytes, not yet in the memory file (reused)
    };

    void Write(TChunk& chunk, const QByteArray& data);
    // Writes the owner's open chunk into the memory file and closes it.
    void Seal(TOpenChunk& open);
    void SpillOverBudget();
    bool Spill(TChunk& chunk);
    void Report(const QString& message);

    mutable std::mutex m_mutex;
    qint64 m_budget;
    QString m_spillFolder;
    std::function<void(const QString&)> m_onError;
    std::deque<TChunk> m_chunks;
    std::vector<TOpenChunk> m_open; // per owner
    std::size_t m_oldestInMemory = 0;
    qint64 m_inMemory = 0;
    qint64 m_onDisk = 0;
    std::unique_ptr<Platform::TSpillFile> m_memory;
    std::unique_ptr<Platform::TSpillFile> m_file;
    QByteArray m_spillBuffer; // reused for every chunk that goes to the scratch file
    bool m_spillFailed = false;
    bool m_memoryFailed = false;
};

} // namespace Larkspan
