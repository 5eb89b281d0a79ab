/*
 * Tests the launcher file writer: first the quoting of single Exec arguments, then a whole file
 * written to a temporary folder and read back line by line.
 */
#include "platform/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DesktopEntry, ExecArgumentsAreQuotedWhereNeeded)
{
    // Spaces, semicolons and an empty argument call for double quotes. Quotes, dollars, backticks
    // and backslashes also get a backslash inside them. A percent sign is doubled, since Exec uses
    // it for field codes, but needs no quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/larkspan/Larkspan", "/opt/larkspan/Larkspan"},
        {"/opt/my apps/Larkspan", "\"/opt/my apps/Larkspan\""},
        {"100%", "100%%"},
        {"a\"b$c`d\\e", "\"a\\\"b\\$c\\`d\\\\e\""},
        {"", "\"\""},
        {"x;rm -rf", "\"x;rm -rf\""},
    };
    for (const auto& [argument, quoted] : cases) {
        EXPECT_EQ(Platform::QuoteExecArgument(QString::fromUtf8(argument)), QString::fromUtf8(quoted)) << argument;
    }
}

TEST(DesktopEntry, FileHoldsTheLauncher)
{
    QTemporaryDir dir;
    Platform::TDesktopEntry entry;
    entry.Name = QStringLiteral("Larkspan\nInjected=1");
    entry.Program = QStringLiteral("/opt/my apps/Larkspan");
    entry.WorkingFolder = QStringLiteral("/opt/my apps");
    // The sub folder does not exist yet, so the writer has to create it.
    const QString file = dir.path() + QStringLiteral("/sub/Larkspan.desktop");
    QString error;
    ASSERT_TRUE(Platform::WriteDesktopEntry(file, entry, &error)) << qPrintable(error);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    // The line break in the name is written as a backslash and an n. Written raw, it would start a
    // second line and add a key of its own to the entry.
    EXPECT_TRUE(lines.contains(QStringLiteral("Name=Larkspan\\nInjected=1")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Injected=1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"/opt/my apps/Larkspan\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Path=/opt/my apps")));
    EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::ExeOwner);
}

} // namespace
