#include "discovery/MacAddress.h"

#include "platform/Arp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>

using namespace Larkspan;

namespace {

const QString Failed = QStringLiteral("Failed to retrieve MAC address.");

quint32 Ipv4(const char* text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

TEST(MacAddress, FormatsBytesAsUpperCaseHexPairs)
{
    EXPECT_EQ(FormatMacAddress(QByteArray::fromHex("001a2b3c4d5e")), QStringLiteral("00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(FormatMacAddress(QByteArray::fromHex("ff")), QStringLiteral("FF"));
}

TEST(MacAddress, AnythingButAResolvedIpv4AddressFails)
{
    for (const char* address : {"router.local", "localhost", "fe80::1", "::1", "10.0.0.256", "10.0.0", "", "127.0.0.1",
                                "0.0.0.0"}) {
        const TFallible<QString> result = GetMacAddress(QString::fromLatin1(address));
        ASSERT_FALSE(result.Ok()) << address;
        EXPECT_EQ(result.Message(), Failed) << address;
    }
}

TEST(MacAddress, OwnInterfacesGiveTheirHardwareAddress)
{
    int checked = 0;
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        const QString hardware = adapter.hardwareAddress();
        if (adapter.flags().testFlag(QNetworkInterface::IsLoopBack) || hardware.isEmpty() ||
            hardware == QStringLiteral("00:00:00:00:00:00")) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : adapter.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) {
                continue;
            }
            const TFallible<QString> result = GetMacAddress(entry.ip().toString());
            ASSERT_TRUE(result.Ok()) << entry.ip().toString().toStdString();
            EXPECT_EQ(result.Value(), hardware.toUpper().replace(u':', u'-'));
            ++checked;
        }
    }
    if (checked == 0) {
        GTEST_SKIP() << "no interface with an IPv4 and a hardware address";
    }
}

TEST(MacAddress, NeighboursInTheKernelTableResolve)
{
    QFile file(QStringLiteral("/proc/net/arp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 4 || fields[2] != "0x2") {
            continue;
        }
        const TFallible<QString> result = GetMacAddress(QString::fromLatin1(fields[0]));
        ASSERT_TRUE(result.Ok()) << fields[0].constData();
        EXPECT_EQ(result.Value(), QString::fromLatin1(fields[3]).toUpper().replace(u':', u'-'));
        return;
    }
    GTEST_SKIP() << "no completed neighbour entry on this machine";
}

TEST(ArpTable, FindsOnlyCompletedEntriesOfTheAddress)
{
    const QByteArray table =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "192.168.1.1      0x1         0x2         00:1a:2b:3c:4d:5e     *        eth0\n"
        "192.168.1.7      0x1         0x0         00:00:00:00:00:00     *        eth0\n"
        "192.168.1.8      0x1         0x6         aa:bb:cc:dd:ee:ff     *        wlan0\n"
        "192.168.1.9      0x1         0x2         zz:bb:cc:dd:ee:ff     *        wlan0\n";
    EXPECT_EQ(Platform::FindInArpTable(table, Ipv4("192.168.1.1")), QByteArray::fromHex("001a2b3c4d5e"));
    EXPECT_EQ(Platform::FindInArpTable(table, Ipv4("192.168.1.8")), QByteArray::fromHex("aabbccddeeff"));
    EXPECT_EQ(Platform::FindInArpTable(table, Ipv4("192.168.1.7")), std::nullopt);
    EXPECT_EQ(Platform::FindInArpTable(table, Ipv4("192.168.1.9")), std::nullopt);
    EXPECT_EQ(Platform::FindInArpTable(table, Ipv4("192.168.1.2")), std::nullopt);
    EXPECT_EQ(Platform::FindInArpTable(table, Ipv4("192.168.1.10")), std::nullopt);
    // The header line never counts as an entry.
    EXPECT_EQ(Platform::FindInArpTable("10.0.0.1 0x1 0x2 01:02:03:04:05:06 * eth0\n", Ipv4("10.0.0.1")), std::nullopt);
}

} // namespace
