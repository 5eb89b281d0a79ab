#include "sockets/PayloadPool.h"

#include "platform/SpillFile.h"

#include <algorithm>
#include <limits>

namespace Larkspan {
namespace {

// Small payloads share chunks of this size; anything above a quarter of it
// gets a chunk of its own.
constexpr qsizetype ChunkSize = 1 << 20;
constexpr qsizetype OwnChunkFrom = ChunkSize / 4;

std::uint32_t Clamp32(qsizetype size)
{
    return static_cast<std::uint32_t>(std::min<qsizetype>(size, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

TPayloadPool::TPayloadPool(qint64 budget, QString spillFolder)
    : m_budget(budget)
    , m_spillFolder(std::move(spillFolder))
{
}

TPayloadPool::~TPayloadPool() = default;

void TPayloadPool::SetBudget(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_budget = std::max<qint64>(bytes, 0);
    SpillOverBudget();
}

qint64 TPayloadPool::Budget() const
{
    std::lock_guard lock(m_mutex);
    return m_budget;
}

void TPayloadPool::SetErrorHandler(std::function<void(const QString&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_onError = std::move(handler);
}

int TPayloadPool::NewOwner()
{
    std::lock_guard lock(m_mutex);
    m_open.emplace_back();
    return static_cast<int>(m_open.size() - 1);
}

void TPayloadPool::Report(const QString& message)
{
    if (m_onError) {
        m_onError(message);
    }
}

std::uint32_t TPayloadPool::NewChunk(int owner, qsizetype capacity)
{
    TChunk chunk;
    chunk.Owner = owner;
    chunk.Capacity = Clamp32(capacity);
    if (m_memory == nullptr && !m_memoryFailed) {
        QString error;
        m_memory = Platform::TSpillFile::CreateInMemory(error);
        if (m_memory == nullptr) {
            m_memoryFailed = true;
            Report(QStringLiteral("Packet data cannot be kept: %1").arg(error));
        }
    }
    if (m_memory != nullptr) {
        chunk.MemoryOffset = m_memory->Reserve(chunk.Capacity);
    } else {
        chunk.Lost = true;
    }
    m_chunks.push_back(chunk);
    return static_cast<std::uint32_t>(m_chunks.size() - 1);
}

void TPayloadPool::Write(TChunk& chunk, const QByteArray& data)
{
    if (chunk.Lost) {
        return;
    }
    QString error;
    if (!m_memory->WriteAt(chunk.MemoryOffset + chunk.Used, data.constData(), data.size(), error)) {
        chunk.Lost = true;
        if (!m_memoryFailed) {
            m_memoryFailed = true;
            Report(QStringLiteral("Packet data cannot be kept: %1").arg(error));
        }
        return;
    }
    chunk.Used += Clamp32(data.size());
    m_inMemory += data.size();
}

void TPayloadPool::Seal(TOpenChunk& open)
{
    if (open.Chunk < 0) {
        return;
    }
    TChunk& chunk = m_chunks[static_cast<std::size_t>(open.Chunk)];
    open.Chunk = -1;
    // Counted while staged; Write counts what goes into the file.
    m_inMemory -= chunk.Used;
    chunk.Used = 0;
    Write(chunk, open.Staged);
    open.Staged.resize(0);
}

TPayloadPool::TRef TPayloadPool::Put(int owner, const QByteArray& data)
{
    std::lock_guard lock(m_mutex);
    TRef ref;
    ref.Size = Clamp32(data.size());
    if (data.size() >= OwnChunkFrom) {
        ref.Chunk = NewChunk(owner, data.size());
        Write(m_chunks[ref.Chunk], data);
    } else {
        TOpenChunk& open = m_open[static_cast<std::size_t>(owner)];
        if (open.Chunk >= 0 && m_chunks[static_cast<std::size_t>(open.Chunk)].Used + data.size() > ChunkSize) {
            Seal(open);
        }
        if (open.Chunk < 0) {
            open.Chunk = NewChunk(owner, ChunkSize);
            open.Staged.reserve(ChunkSize);
        }
        TChunk& chunk = m_chunks[static_cast<std::size_t>(open.Chunk)];
        ref.Chunk = static_cast<std::uint32_t>(open.Chunk);
        ref.Offset = chunk.Used;
        open.Staged.append(data);
        chunk.Used += ref.Size;
        m_inMemory += data.size();
    }
    SpillOverBudget();
    return ref;
}

void TPayloadPool::SpillOverBudget()
{
    while (m_inMemory > m_budget && !m_spillFailed && m_oldestInMemory < m_chunks.size()) {
        TChunk& chunk = m_chunks[m_oldestInMemory];
        if (!chunk.Released && !chunk.Lost && chunk.FileOffset < 0 && !Spill(chunk)) {
            return;
        }
        ++m_oldestInMemory;
    }
}

bool TPayloadPool::Spill(TChunk& chunk)
{
    // A chunk still filling goes into the memory file first, closed.
    if (chunk.Owner >= 0 && !chunk.Released) {
        TOpenChunk& open = m_open[static_cast<std::size_t>(chunk.Owner)];
        if (open.Chunk >= 0 && &m_chunks[static_cast<std::size_t>(open.Chunk)] == &chunk) {
            Seal(open);
            if (chunk.Lost) {
                return true; // nothing left in memory to move
            }
        }
    }
    QString error;
    if (m_file == nullptr) {
        m_file = Platform::TSpillFile::Create(m_spillFolder, error);
    }
    // Copied over in pieces through one small buffer: the file only grows at
    // its end, so the pieces lie one after another.
    qint64 offset = -1;
    const qint64 first = m_file != nullptr ? m_file->Size() : 0;
    qint64 done = 0;
    while (m_file != nullptr && done < chunk.Used) {
        const qint64 piece = std::min<qint64>(chunk.Used - done, ChunkSize);
        m_spillBuffer.resize(piece);
        if (!m_memory->ReadInto(chunk.MemoryOffset + done, m_spillBuffer.data(), piece)) {
            error = QStringLiteral("the bytes in memory could not be read");
            offset = -1;
            break;
        }
        const qint64 at = m_file->Append(m_spillBuffer, error);
        if (at < 0) {
            offset = -1;
            break;
        }
        offset = done == 0 ? at : offset;
        done += piece;
    }
    if (offset < 0) {
        if (m_file != nullptr && done > 0) {
            m_file->Discard(first, m_file->Size() - first);
        }
        m_spillFailed = true;
        Report(QStringLiteral("Packet data beyond the memory budget stays in memory: %1").arg(error));
        return false;
    }
    m_memory->Discard(chunk.MemoryOffset, chunk.Capacity);
    m_inMemory -= chunk.Used;
    m_onDisk += chunk.Used;
    chunk.MemoryOffset = -1;
    chunk.FileOffset = offset;
    return true;
}

QByteArray TPayloadPool::Get(const TRef& ref) const
{
    std::lock_guard lock(m_mutex);
    if (ref.Chunk >= m_chunks.size()) {
        return {};
    }
    const TChunk& chunk = m_chunks[ref.Chunk];
    if (chunk.Released || chunk.Lost || ref.Offset + static_cast<qint64>(ref.Size) > chunk.Used) {
        return {};
    }
    if (chunk.FileOffset >= 0) {
        return m_file->Read(chunk.FileOffset + ref.Offset, ref.Size);
    }
    const TOpenChunk& open = m_open[static_cast<std::size_t>(chunk.Owner)];
    if (open.Chunk == static_cast<qint64>(ref.Chunk)) {
        return open.Staged.mid(ref.Offset, ref.Size);
    }
    return m_memory->Read(chunk.MemoryOffset + ref.Offset, ref.Size);
}

void TPayloadPool::Release(int owner)
{
    std::lock_guard lock(m_mutex);
    for (TChunk& chunk : m_chunks) {
        if (chunk.Owner != owner || chunk.Released) {
            continue;
        }
        if (chunk.FileOffset >= 0) {
            m_file->Discard(chunk.FileOffset, chunk.Used);
            m_onDisk -= chunk.Used;
        } else if (chunk.MemoryOffset >= 0) {
            m_memory->Discard(chunk.MemoryOffset, chunk.Capacity);
            m_inMemory -= chunk.Used;
        }
        chunk.Released = true;
    }
    TOpenChunk& open = m_open[static_cast<std::size_t>(owner)];
    open.Chunk = -1;
    open.Staged.resize(0);
    // Once nothing is left at all, the chunk table and the files start over.
    if (std::all_of(m_chunks.begin(), m_chunks.end(), [](const TChunk& chunk) { return chunk.Released; })) {
        m_chunks.clear();
        m_oldestInMemory = 0;
        m_spillFailed = false;
        if (m_memory != nullptr) {
            m_memory->Clear();
        }
        if (m_file != nullptr) {
            m_file->Clear();
        }
    }
}

qint64 TPayloadPool::InMemory() const
{
    std::lock_guard lock(m_mutex);
    return m_inMemory;
}

qint64 TPayloadPool::OnDisk() const
{
    std::lock_guard lock(m_mutex);
    return m_onDisk;
}

} // namespace Larkspan
