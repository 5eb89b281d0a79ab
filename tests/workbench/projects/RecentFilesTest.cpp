/*
 * Runs the recent-files list against real files in temporary directories, so that the order, the
 * limit of 21, the bytes on disk and the reading of damaged input are checked together. Each test
 * owns its directory and hands the file's path to static calls, so no list state passes between
 * tests.
 */
#include "projects/RecentFiles.h"

#include "../../support/QStringPrinter.h"
#include "../../support/TestFiles.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace Larkspan;
using LarkspanTest::ReadFileBytes;
using LarkspanTest::WriteFileBytes;

namespace {

TEST(RecentFiles, AddingMovesAPathToTheNewestEndAndKeepsTwentyOne)
{
    QTemporaryDir dir;
    const QString recents = dir.filePath(QStringLiteral("recents.txt"));
    EXPECT_TRUE(RecentFiles::List(recents).isEmpty());
    for (int i = 0; i < 21; ++i) {
        ASSERT_TRUE(RecentFiles::Add(recents, QStringLiteral("/p/%1.ini").arg(i)));
    }
    // The entries are now 0 to 20. Adding 5 again moves it instead of repeating it: 0 to 4, 6 to
    // 20, then 5.
    ASSERT_TRUE(RecentFiles::Add(recents, QStringLiteral("/p/5.ini")));
    QStringList list = RecentFiles::List(recents);
    ASSERT_EQ(list.size(), 21);
    EXPECT_EQ(list.last(), QStringLiteral("/p/5.ini"));
    EXPECT_EQ(list.count(QStringLiteral("/p/5.ini")), 1);

    // The list is full, so this twenty-second path pushes out /p/0.ini and leaves /p/1.ini first.
    ASSERT_TRUE(RecentFiles::Add(recents, QStringLiteral("/p/new.ini")));
    list = RecentFiles::List(recents);
    ASSERT_EQ(list.size(), 21);
    EXPECT_EQ(list.first(), QStringLiteral("/p/1.ini")) << "the oldest went";
    EXPECT_EQ(ReadFileBytes(recents).count("\r\n"), 21);

    // Names differing in case are different files here.
    ASSERT_TRUE(RecentFiles::Add(recents, QStringLiteral("/P/NEW.ini")));
    EXPECT_EQ(RecentFiles::List(recents).count(QStringLiteral("/p/new.ini")), 1);
    EXPECT_FALSE(RecentFiles::SamePath(QStringLiteral("/a"), QStringLiteral("/A")));

    ASSERT_TRUE(RecentFiles::Clear(recents));
    EXPECT_TRUE(RecentFiles::List(recents).isEmpty());
    // Clearing empties the list but must leave the file in place.
    EXPECT_TRUE(QFileInfo::exists(recents));
}

TEST(RecentFiles, AJunkFileGivesASaneList)
{
    QTemporaryDir dir;
    const QString recents = dir.filePath(QStringLiteral("recents.txt"));
    static const char start[] = "\r\n/one.ini\r\n\r\n   \r\n\x01\x02\xFF binary\0junk\r\n/two caf\xE9.ini\n";
    // The explicit length keeps the NUL inside the literal and drops only its terminator.
    QByteArray junk(start, sizeof start - 1);
    junk.append(QByteArray("\0\0\0", 3));
    for (int i = 0; i < 10000; ++i) {
        junk += "/many/" + QByteArray::number(i) + ".ini\r\n";
    }
    ASSERT_TRUE(WriteFileBytes(recents, junk));
    const QStringList list = RecentFiles::List(recents);
    ASSERT_EQ(list.size(), 21);
    EXPECT_EQ(list.last(), QStringLiteral("/many/9999.ini"));

    // Cut before the first /many/ entry, the input still ends in three NULs. Blank lines, the
    // spaces-only line and those with control bytes yield no entry, and a bare \n ends a line as
    // \r\n does.
    ASSERT_TRUE(WriteFileBytes(recents, junk.left(junk.indexOf("/many/"))));
    EXPECT_EQ(RecentFiles::List(recents), (QStringList{"/one.ini", "/two caf\u00E9.ini"}));
}

TEST(RecentFiles, PathsTheCodePageCannotHoldMakeTheFileUtf8)
{
    QTemporaryDir dir;
    const QString recents = dir.filePath(QStringLiteral("recents.txt"));
    ASSERT_TRUE(RecentFiles::Add(recents, QStringLiteral("/caf\u00E9.ini")));
    EXPECT_EQ(ReadFileBytes(recents), QByteArray("/caf\xE9.ini\r\n"));
    // One path outside the code page converts the whole file, so the earlier \xE9 must be
    // rewritten as UTF-8 for both to read back.
    ASSERT_TRUE(RecentFiles::Add(recents, QStringLiteral("/\u4E2D.ini")));
    EXPECT_TRUE(ReadFileBytes(recents).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(RecentFiles::List(recents), (QStringList{"/caf\u00E9.ini", "/\u4E2D.ini"}));
}

} // namespace
