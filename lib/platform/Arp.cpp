#include "platform/Arp.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>

namespace Platform {
namespace {

// Entry flag of a completed resolution (ATF_COM in <net/if_arp.h>).
constexpr unsigned CompletedEntry = 0x2;
constexpr qsizetype MaxHardwareBytes = 6;

std::optional<QByteArray> ParseHardwareAddress(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.isEmpty() || parts.size() > MaxHardwareBytes) {
        return std::nullopt;
    }
    QByteArray bytes;
    bool allZero = true;
    for (const QByteArray& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok || part.size() > 2 || value > 0xff) {
            return std::nullopt;
        }
        allZero = allZero && value == 0;
        bytes.append(static_cast<char>(value));
    }
    // The kernel lists a failed or pending resolution with an all-zero address.
    if (allZero) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> OwnInterfaceAddress(quint32 ipv4)
{
    const QHostAddress wanted(ipv4);
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        if (adapter.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : adapter.addressEntries()) {
            if (entry.ip() == wanted) {
                QByteArray text = adapter.hardwareAddress().toLatin1();
                return ParseHardwareAddress(text);
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> FindInArpTable(const QByteArray& table, quint32 ipv4)
{
    const QByteArray wanted = QHostAddress(ipv4).toString().toLatin1();
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 4 || fields[0] != wanted) {
            continue;
        }
        bool ok = false;
        const uint flags = fields[2].toUInt(&ok, 0);
        if (!ok || (flags & CompletedEntry) == 0) {
            continue;
        }
        if (std::optional<QByteArray> address = ParseHardwareAddress(fields[3])) {
            return address;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> ResolveHardwareAddress(quint32 ipv4)
{
    if (std::optional<QByteArray> own = OwnInterfaceAddress(ipv4)) {
        return own;
    }
    QFile file(QStringLiteral("/proc/net/arp"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return FindInArpTable(file.readAll(), ipv4);
}

} // namespace Platform
