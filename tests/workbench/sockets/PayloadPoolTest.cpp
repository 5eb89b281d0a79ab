#include "sockets/PayloadPool.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace Larkspan;

namespace {

// A payload of `size` bytes that no other payload of the test shares.
QByteArray Payload(int serial, qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        data[i] = static_cast<char>((serial * 131 + i * 7 + i / 251) & 0xff);
    }
    return data;
}

} // namespace

// Small payloads share chunks, large ones get their own; with a budget far
// below the traffic the oldest go to the scratch file, and every byte of two
// interleaved owners reads back, whichever side it lies on.
TEST(PayloadPool, EveryPayloadReadsBackAcrossMemoryAndScratchFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TPayloadPool pool(3 << 20, folder.path());
    QString error;
    pool.SetErrorHandler([&](const QString& message) { error = message; });
    const int first = pool.NewOwner();
    const int second = pool.NewOwner();

    const std::vector<qsizetype> sizes = {0, 1, 64, 4095, 4096, 200 * 1024, 256 * 1024, 1 << 20, 3 << 20, 17};
    struct TStored {
        TPayloadPool::TRef Ref;
        QByteArray Data;
    };
    std::vector<TStored> stored;
    QByteArray buffer; // one buffer for every payload, as a reader reuses it
    for (int round = 0; round < 6; ++round) {
        for (qsizetype size : sizes) {
            const int serial = static_cast<int>(stored.size());
            buffer = Payload(serial, size);
            stored.push_back({pool.Put(serial % 2 == 0 ? first : second, buffer), buffer});
            buffer.fill('\0'); // the pool keeps its own copy
        }
        EXPECT_LE(pool.InMemory(), pool.Budget() + (3 << 20)) << "round " << round;
    }
    EXPECT_GT(pool.OnDisk(), 0);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        ASSERT_EQ(pool.Get(stored[i].Ref), stored[i].Data) << "payload " << i;
    }

    // One owner's release leaves the other's bytes intact.
    pool.Release(first);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(pool.Get(stored[i].Ref), i % 2 == 0 ? QByteArray() : stored[i].Data) << "payload " << i;
    }
    pool.Release(second);
    EXPECT_EQ(pool.InMemory(), 0);
    EXPECT_EQ(pool.OnDisk(), 0);

    // After everything went, the pool starts over cleanly.
    const int third = pool.NewOwner();
    const QByteArray again = Payload(99, 5000);
    const TPayloadPool::TRef ref = pool.Put(third, again);
    EXPECT_EQ(pool.Get(ref), again);
}

// A scratch folder that cannot be written keeps payloads in memory beyond the
// budget, readable, and says so once.
TEST(PayloadPool, UnwritableScratchFolderKeepsPayloadsInMemoryAndSaysSo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TPayloadPool pool(1 << 20, folder.filePath(QStringLiteral("missing")));
    QStringList errors;
    pool.SetErrorHandler([&](const QString& message) { errors << message; });
    const int owner = pool.NewOwner();
    std::vector<std::pair<TPayloadPool::TRef, QByteArray>> stored;
    for (int i = 0; i < 8; ++i) {
        const QByteArray data = Payload(i, 700 * 1024);
        stored.emplace_back(pool.Put(owner, data), data);
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("Packet data beyond the memory budget stays in memory: ")))
        << qPrintable(errors.front());
    EXPECT_EQ(pool.OnDisk(), 0);
    EXPECT_EQ(pool.InMemory(), 8 * 700 * 1024);
    for (const auto& [ref, data] : stored) {
        EXPECT_EQ(pool.Get(ref), data);
    }
}
