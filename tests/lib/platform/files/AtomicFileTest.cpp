#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AtomicFile : public ::testing::Test {
protected:
    QTemporaryDir m_dir;

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Every entry of the folder, hidden ones included.
    QStringList Entries(const QString& folder = {}) const
    {
        return QDir(folder.isEmpty() ? m_dir.path() : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(AtomicFile, WritesNewFilesAndReplacesOldOnesWithoutLeftovers)
{
    const QString path = PathOf("status.ini");
    QString error;
    for (const QByteArray& content : {QByteArray("first"), QByteArray(), QByteArray(300000, 'x')}) {
        for (const bool sync : {true, false}) {
            ASSERT_TRUE(Platform::WriteFileAtomically(path, content, sync, &error)) << error.toStdString();
            EXPECT_EQ(Read(path), content);
            EXPECT_EQ(Entries(), QStringList{"status.ini"});
        }
    }
}

TEST_F(AtomicFile, ReplacedFileKeepsItsPermissions)
{
    const QString path = PathOf("private.ini");
    Write(path, "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(Platform::WriteFileAtomically(path, "new"));
    const QFile::Permissions permissions = QFile::permissions(path);
    EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    EXPECT_EQ(Read(path), QByteArray("new"));
}

TEST_F(AtomicFile, ALinkIsReplacedAndWhatItPointsAtStaysIntact)
{
    ASSERT_TRUE(QDir().mkpath(PathOf("victim")));
    const QString victim = PathOf("victim/keep.txt");
    Write(victim, "keep me");
    const QString link = PathOf("form.ini");
    ASSERT_TRUE(QFile::link(victim, link));
    const QString dangling = PathOf("dangling.ini");
    ASSERT_TRUE(QFile::link(PathOf("victim/not-there.txt"), dangling));

    ASSERT_TRUE(Platform::WriteFileAtomically(link, "placement"));
    ASSERT_TRUE(Platform::WriteFileAtomically(dangling, "other"));
    EXPECT_EQ(Read(victim), QByteArray("keep me"));
    EXPECT_EQ(Entries(PathOf("victim")), QStringList{"keep.txt"});
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(Read(link), QByteArray("placement"));
    EXPECT_EQ(Read(dangling), QByteArray("other"));
}

TEST_F(AtomicFile, FailureLeavesEverythingAsItWasAndSaysWhy)
{
    const QString folder = PathOf("config.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    Write(folder + QStringLiteral("/inside"), "inside");
    QString error;
    EXPECT_FALSE(Platform::WriteFileAtomically(folder, "x", true, &error));
    EXPECT_TRUE(error.contains(folder)) << error.toStdString();
    EXPECT_EQ(Read(folder + QStringLiteral("/inside")), QByteArray("inside"));

    error.clear();
    EXPECT_FALSE(Platform::WriteFileAtomically(PathOf("missing/x.ini"), "x", true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Entries(), QStringList{"config.ini"});
}

} // namespace
