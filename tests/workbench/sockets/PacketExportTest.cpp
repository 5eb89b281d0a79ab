/*
 * Checks the packet export as a hex dump and as CSV, together with the atomic file write that
 * stores it. A fixed set of packets is exported, written, read back and parsed by a small CSV
 * reader here, then compared field by field. Other tests cover the choice of format by extension
 * and the state of the folder after failed writes.
 */
#include "sockets/PacketExport.h"

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Larkspan;

namespace {

// The 250 ms part makes a loss of milliseconds in the exported time show up in the comparison.
qint64 At(int second)
{
    return QDateTime(QDate(2024, 3, 9), QTime(14, 5, second, 250)).toMSecsSinceEpoch();
}

// The three packets differ where an export can go wrong: plain text, bytes with zero and high
// values beside an IPv6 host, and an empty payload without a peer.
std::vector<TServerRequest> Packets()
{
    return {
        {QByteArray("GET /\r\n"), TRequestMode::Recieve, QStringLiteral("10.0.0.7"), 51000, At(1)},
        {QByteArray::fromHex("00ff7f80"), TRequestMode::Send, QStringLiteral("::1"), 8080, At(2)},
        {QByteArray(), TRequestMode::MapperIn, QString(), 0, At(3)},
    };
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Parses the CSV the export writes back into packets (no quoted fields occur).
std::vector<TServerRequest> ParseCsv(const QByteArray& text)
{
    std::vector<TServerRequest> packets;
    QList<QByteArray> lines = text.split('\n');
    // Splitting at the line feed leaves the carriage return on each line. Taking the header out
    // here means the loop below meets packet lines alone.
    EXPECT_EQ(lines.takeFirst(), QByteArray("Time,Direction,Peer,Size,Payload\r"));
    for (QByteArray line : lines) {
        // A line break at the end of the text yields an empty last piece, which is no packet.
        if (line.isEmpty()) {
            continue;
        }
        line.chop(1); // \r
        const QList<QByteArray> fields = line.split(',');
        EXPECT_EQ(fields.size(), 5);
        TServerRequest packet;
        packet.Time = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs).toMSecsSinceEpoch();
        packet.Data = QByteArray::fromHex(fields[4]);
        // The size column is checked against the decoded payload here. The direction column is not
        // read back, so the round trip says nothing about Mode.
        EXPECT_EQ(fields[3].toInt(), packet.Data.size());
        const QByteArray peer = fields[2];
        if (!peer.isEmpty()) {
            // An IPv6 host has colons of its own, so the last one marks the port. From [::1]:8080
            // the host part is [::1], five characters, and mid(1, 3) leaves ::1.
            const qsizetype colon = peer.lastIndexOf(':');
            QByteArray host = peer.left(colon);
            if (host.startsWith('[')) {
                host = host.mid(1, host.size() - 2);
            }
            packet.Host = QString::fromLatin1(host);
            packet.Port = static_cast<quint16>(peer.mid(colon + 1).toUInt());
        }
        packets.push_back(packet);
    }
    return packets;
}

} // namespace

TEST(PacketExport, FormatFollowsTheFileExtension)
{
    EXPECT_EQ(ExportFormatForPath(QStringLiteral("/tmp/a.csv")), TPacketExportFormat::Csv);
    EXPECT_EQ(ExportFormatForPath(QStringLiteral("/tmp/a.CSV")), TPacketExportFormat::Csv);
    EXPECT_EQ(ExportFormatForPath(QStringLiteral("/tmp/a.txt")), TPacketExportFormat::HexDump);
    // This path has no dot, so csv is the file's name and not its extension.
    EXPECT_EQ(ExportFormatForPath(QStringLiteral("/tmp/csv")), TPacketExportFormat::HexDump);
}

TEST(PacketExport, HexDumpShowsOffsetsBytesAndText)
{
    const QByteArray dump = ExportPackets({Packets()[0]}, TPacketExportFormat::HexDump);
    // A full row has 16 bytes at three characters each. Seven bytes are present, so the nine
    // missing ones are padded with 27 spaces to keep the text column aligned.
    const QByteArray expected = "# " + QDateTime::fromMSecsSinceEpoch(At(1)).toString(Qt::ISODateWithMs).toLatin1()
                                + " RECIEVE 10.0.0.7:51000 7 B\r\n"
                                  "00000000  47 45 54 20 2f 0d 0a "
                                + QByteArray(9 * 3, ' ') + " |GET /..|\r\n\r\n";
    EXPECT_EQ(dump.toStdString(), expected.toStdString());
    EXPECT_EQ(HexPairs(QByteArray::fromHex("00ff41")), QStringLiteral("00 ff 41"));
}

TEST(PacketExport, CsvRoundTripsThroughAnAtomicWriteAndSparesTheFilesBeside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString victim = dir.filePath(QStringLiteral("victim.csv"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // The chosen name is a link to the victim: the link is replaced, the victim kept.
    const QString target = dir.filePath(QStringLiteral("packets.csv"));
    ASSERT_TRUE(QFile::link(victim, target));

    const std::vector<TServerRequest> packets = Packets();
    QString error;
    ASSERT_TRUE(Platform::WriteFileAtomically(target, ExportPackets(packets, TPacketExportFormat::Csv), true, &error))
        << error.toStdString();
    EXPECT_EQ(ReadFile(victim), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    // Hidden entries are counted too, so a leftover temporary file with a dot name would raise the
    // count above the victim and the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    const std::vector<TServerRequest> back = ParseCsv(ReadFile(target));
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ(back.size(), packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(back[i].Data, packets[i].Data) << i;
        EXPECT_EQ(back[i].Host, packets[i].Host) << i;
        EXPECT_EQ(back[i].Port, packets[i].Port) << i;
        EXPECT_EQ(back[i].Time, packets[i].Time) << i;
    }
}

TEST(PacketExport, AFailedWriteLeavesTheTargetAndNoLeftovers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString error;
    // The target is an existing folder, which a file cannot replace; the second attempt fails
    // because its parent folder does not exist.
    EXPECT_FALSE(Platform::WriteFileAtomically(folder, QByteArray("x"), true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Platform::WriteFileAtomically(dir.filePath(QStringLiteral("missing/x.csv")), "x", true, &error));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The filter lists files and not folders, so zero means that neither attempt left a temporary
    // file here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}
