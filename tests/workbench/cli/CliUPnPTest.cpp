// larkspan upnp against a miniupnpd gateway in private network namespaces.

#include "CliProcess.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace CliTest;

TEST(CliUPnP, AddsListsAndRemovesAMapping)
{
    if (const QString missing = qEnvironmentVariable("UPNP_GATEWAY_MISSING"); !missing.isEmpty()) {
        GTEST_SKIP() << "no gateway to test against: " << missing.toStdString();
    }
    const QString port = QStringLiteral("45123");
    const TRun add = RunCli({QStringLiteral("upnp"), QStringLiteral("add"), port, QStringLiteral("--description"),
                          QStringLiteral("cli test"), QStringLiteral("--json")});
    ASSERT_EQ(add.code, 0) << add.err.toStdString() << add.out.toStdString();
    const QList<QJsonObject> added = JsonLines(add.out);
    ASSERT_EQ(added.size(), 1) << add.out.toStdString();
    EXPECT_EQ(added.first().value(QStringLiteral("status")).toString(), QStringLiteral("SUCCESS"));
    EXPECT_EQ(added.first().value(QStringLiteral("protocol")).toString(), QStringLiteral("TCP"));

    const TRun list = RunCli({QStringLiteral("upnp"), QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    bool listed = false;
    for (const QJsonObject& event : JsonLines(list.out)) {
        listed |= event.value(QStringLiteral("kind")).toString() == QStringLiteral("mapping")
            && event.value(QStringLiteral("external_port")).toInt() == port.toInt()
            && event.value(QStringLiteral("description")).toString() == QStringLiteral("cli test")
            && event.value(QStringLiteral("internal_client")).toString() == qEnvironmentVariable("UPNP_CLIENT_ADDRESS");
    }
    EXPECT_TRUE(listed) << list.out.toStdString();

    const TRun remove = RunCli({QStringLiteral("upnp"), QStringLiteral("remove"), port});
    EXPECT_EQ(remove.code, 0) << remove.err.toStdString();
    const TRun after = RunCli({QStringLiteral("upnp"), QStringLiteral("list")});
    EXPECT_EQ(after.code, 0);
    EXPECT_FALSE(after.out.contains("cli test")) << after.out.toStdString();
}
