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
    m_openChunk.push_back(-1);
    return static_cast<int>(m_openChunk.size() - 1);
}

qint64 TPayloadPool::Weight(const TChunk& chunk) const
{
    return chunk.Data.capacity();
}

std::uint32_t TPayloadPool::NewChunk(int owner, QByteArray data)
{
    TChunk chunk;
    chunk.Used = Clamp32(data.size());
    chunk.Data = std::move(data);
    chunk.Owner = owner;
    m_inMemory += Weight(chunk);
    m_chunks.push_back(std::move(chunk));
    return static_cast<std::uint32_t>(m_chunks.size() - 1);
}

TPayloadPool::TRef TPayloadPool::Put(int owner, const QByteArray& data)
{
    std::lock_guard lock(m_mutex);
    TRef ref;
    ref.Size = Clamp32(data.size());
    if (data.size() >= OwnChunkFrom) {
        ref.Chunk = NewChunk(owner, data); // shared, not copied
    } else {
        qint64& open = m_openChunk[static_cast<std::size_t>(owner)];
        if (open < 0 || m_chunks[static_cast<std::size_t>(open)].Data.size() + data.size() > ChunkSize) {
            QByteArray chunk;
            chunk.reserve(ChunkSize);
            open = NewChunk(owner, std::move(chunk));
        }
        TChunk& chunk = m_chunks[static_cast<std::size_t>(open)];
        ref.Chunk = static_cast<std::uint32_t>(open);
        ref.Offset = Clamp32(chunk.Data.size());
        chunk.Data.append(data);
        chunk.Used = Clamp32(chunk.Data.size());
    }
    SpillOverBudget();
    return ref;
}

void TPayloadPool::SpillOverBudget()
{
    while (m_inMemory > m_budget && !m_spillFailed && m_oldestInMemory < m_chunks.size()) {
        TChunk& chunk = m_chunks[m_oldestInMemory];
        if (!chunk.Released && chunk.FileOffset < 0 && !Spill(chunk)) {
            return;
        }
        ++m_oldestInMemory;
    }
}

bool TPayloadPool::Spill(TChunk& chunk)
{
    QString error;
    if (m_file == nullptr) {
        m_file = Platform::TSpillFile::Create(m_spillFolder, error);
    }
    const qint64 offset = m_file != nullptr ? m_file->Append(chunk.Data.left(chunk.Used), error) : -1;
    if (offset < 0) {
        m_spillFailed = true;
        if (m_onError) {
            m_onError(QStringLiteral("Packet data beyond the memory budget stays in memory: %1").arg(error));
        }
        return false;
    }
    // A chunk that was still being filled is closed: its owner opens a new one.
    for (qint64& open : m_openChunk) {
        if (open >= 0 && &m_chunks[static_cast<std::size_t>(open)] == &chunk) {
            open = -1;
        }
    }
    m_inMemory -= Weight(chunk);
    m_onDisk += chunk.Used;
    chunk.FileOffset = offset;
    chunk.Data = QByteArray();
    return true;
}

QByteArray TPayloadPool::Get(const TRef& ref) const
{
    std::lock_guard lock(m_mutex);
    if (ref.Chunk >= m_chunks.size()) {
        return {};
    }
    const TChunk& chunk = m_chunks[ref.Chunk];
    if (chunk.Released) {
        return {};
    }
    if (chunk.FileOffset >= 0) {
        return m_file->Read(chunk.FileOffset + ref.Offset, ref.Size);
    }
    // A chunk of its own is handed out whole, without a copy.
    if (ref.Offset == 0 && ref.Size == static_cast<std::uint32_t>(chunk.Data.size()) && ref.Size >= OwnChunkFrom) {
        return chunk.Data;
    }
    return chunk.Data.mid(ref.Offset, ref.Size);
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
        } else {
            m_inMemory -= Weight(chunk);
        }
        chunk.Data = QByteArray();
        chunk.Released = true;
    }
    m_openChunk[static_cast<std::size_t>(owner)] = -1;
    // Once nothing is left at all, the chunk table starts over.
    if (std::all_of(m_chunks.begin(), m_chunks.end(), [](const TChunk& chunk) { return chunk.Released; })) {
        m_chunks.clear();
        m_oldestInMemory = 0;
        m_spillFailed = false;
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
