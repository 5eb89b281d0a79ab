/*
 * Exercises the update settings against a real config.ini in a temporary folder and against the
 * process environment. Each fixture test sets up its inputs first, then calls the settings
 * functions and compares what they return. The environment belongs to the whole process, so
 * changes to it go through a scoped guard, while the folder belongs to one fixture object. The
 * installer name test needs neither and runs from a table of addresses.
 */
#include "tools/DownloadThread.h"
#include "tools/UpdateSettings.h"

#include "QStringPrinter.h"

#include "Tamb/IniFiles/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Larkspan;

namespace {

// Sets an environment variable for one test and puts the old value back.
class TScopedEnv final {
public:
    TScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        // A null array means "unset the variable"; an empty but non-null one would set it to an
        // empty value.
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~TScopedEnv()
    {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* m_name;
    QByteArray m_old;
    // Kept apart from the old value because m_old is empty both for an unset variable and for one
    // set to nothing.
    bool m_had;
};

class UpdateSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    // Ends in a slash because file names are appended to it directly.
    QString DataFolder() const { return m_folder.path() + u'/'; }
    void WriteConfig(const QByteArray& text) const
    {
        // WriteOnly truncates, so each call replaces the whole file. The destructor closes it,
        // which puts the text on disk before the test reads it.
        QFile file(DataFolder() + QStringLiteral("config.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_folder;
};

TEST_F(UpdateSettingsTest, TheEnvironmentWinsOverConfigIniWhichWinsOverTheDefault)
{
    {
        TScopedEnv env("LARKSPAN_UPDATE_ENDPOINT", QByteArray());
        // Nothing configured: no service at all, not a made-up one.
        EXPECT_EQ(UpdateEndpoint(DataFolder()), QString());
        WriteConfig("[Advanced]\r\nUpdate endpoint=https://updates.example.invalid/check\r\n");
        EXPECT_EQ(UpdateEndpoint(DataFolder()), QStringLiteral("https://updates.example.invalid/check"));
    }
    // The inner guard has already restored the variable here, while config.ini still holds its
    // address, so both sources compete.
    TScopedEnv env("LARKSPAN_UPDATE_ENDPOINT", "https://127.0.0.1:4443/");
    EXPECT_EQ(UpdateEndpoint(DataFolder()), QStringLiteral("https://127.0.0.1:4443/"));
}

TEST_F(UpdateSettingsTest, TheCertificateFileComesFromTheEnvironmentAndLimitsAreFixed)
{
    TScopedEnv env("LARKSPAN_UPDATE_CA_FILE", "/tmp/ca.pem");
    const Tamb::THttpsOptions check = UpdateCheckOptions();
    EXPECT_EQ(check.CaFile, QStringLiteral("/tmp/ca.pem"));
    EXPECT_EQ(check.ConnectTimeout.count(), 10);
    EXPECT_EQ(check.TotalTimeout.count(), 30);
    const Tamb::THttpsOptions download = UpdateDownloadOptions();
    EXPECT_EQ(download.TotalTimeout.count(), 0);
    EXPECT_EQ(download.StallTimeout.count(), 60);
}

TEST_F(UpdateSettingsTest, ASkippedVersionIsKeptBesideTheOtherSettings)
{
    WriteConfig("[General]\r\nTheme=1\r\n[Advanced]\r\nUpdate endpoint=https://e.invalid/\r\n");
    EXPECT_TRUE(SkippedVersion(DataFolder()).IsEmpty());
    SaveSkippedVersion(DataFolder(), Tamb::TVersion::Create(2, 1, 0, 0));
    EXPECT_EQ(SkippedVersion(DataFolder()).ToString(), QStringLiteral("2.1.0.0"));
    // Reloading from disk shows that saving the version left the existing entries of both sections
    // in place.
    const Tamb::TIniFile ini = Tamb::TIniFile::Load(DataFolder() + QStringLiteral("config.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("Theme"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Advanced"), QStringLiteral("Update endpoint"), {}),
              QStringLiteral("https://e.invalid/"));
    WriteConfig("[Advanced]\r\nSkipped version=1.x\r\n");
    EXPECT_TRUE(SkippedVersion(DataFolder()).IsEmpty());
}

TEST(InstallerFileName, KeepsOnlyAPlainExtension)
{
    // Only the last suffix counts, so pkg.tar.gz gives .gz, and a query is ignored. An empty
    // suffix, or one with an escape or a non-ASCII letter, leaves the bare name.
    const std::pair<const char*, const char*> cases[] = {
        {"https://h/setup.exe", "installer_larkspan.exe"},
        {"https://h/dl/Larkspan-1.5.msi?x=1", "installer_larkspan.msi"},
        {"https://h/pkg.tar.gz", "installer_larkspan.gz"},
        {"https://h/setup", "installer_larkspan"},
        {"https://h/setup.", "installer_larkspan"},
        {"https://h/setup.e%20xe", "installer_larkspan"},
        {"https://h/setup.exe%2F..%2Fx", "installer_larkspan"},
        {"https://h/a.d\xc3\xa9", "installer_larkspan"},
        {"", "installer_larkspan"},
    };
    for (const auto& [url, name] : cases) {
        EXPECT_EQ(InstallerFileName(QString::fromUtf8(url)), QString::fromLatin1(name)) << url;
    }
}

} // namespace
