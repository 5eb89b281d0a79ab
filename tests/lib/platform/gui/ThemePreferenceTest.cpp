/*
 * Checks how the light or dark preference is worked out: 1 means light, 0 dark, and no value means
 * that nothing was stated. The parsing tests feed text straight to the two parsers. The fixture
 * tests write a registry value and a GTK settings file, then ask for the combined answer, where
 * the registry comes before the file.
 */
#include "platform/RegistryStore.h"
#include "platform/gui/ThemePreference.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>

using namespace Platform;

namespace {

struct TCase {
    const char* text;
    std::optional<int> expected;
};

const QString kPersonalize = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\");

class ThemePreferenceTest : public ::testing::Test {
protected:
    // The registry value and the settings file outlive a test, so both are removed before as well
    // as after; what an aborted run left behind cannot decide a result.
    void SetUp() override { RemoveAll(); }
    void TearDown() override { RemoveAll(); }

    static QString GtkSettingsPath()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QStringLiteral("/gtk-3.0/settings.ini");
    }
    static void WriteGtkSettings(const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(GtkSettingsPath()).path());
        QFile file(GtkSettingsPath());
        // A failed ASSERT in a helper returns from the helper alone, and the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static void WriteValue(const TRegistryValue& value)
    {
        TRegistryStore store(TRegistryHive::CurrentUser);
        store.CreateKey(kPersonalize);
        store.WriteValue(kPersonalize, QStringLiteral("AppsUseLightTheme"), value);
    }
    static void RemoveAll()
    {
        QFile::remove(GtkSettingsPath());
        TRegistryStore store(TRegistryHive::CurrentUser);
        store.DeleteValue(kPersonalize, QStringLiteral("AppsUseLightTheme"));
    }
};

} // namespace

TEST(ThemePreferenceParsing, ColorScheme)
{
    // The quoted forms are how gsettings prints a string; the bare word has to work as well.
    // Unknown and default schemes give no value, which leaves the choice to another source.
    const TCase cases[] = {
        {"'prefer-dark'", 0}, {"'prefer-light'", 1}, {"'default'", std::nullopt},
        {"prefer-dark", 0},   {"", std::nullopt},    {"'something-else'", std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LightThemeFromColorScheme(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(ThemePreferenceParsing, GtkSettings)
{
    // An explicit setting outranks the theme name: 0 together with Adwaita-dark gives light.
    // Without that setting a name ending in "-dark" means dark, while a plain name says nothing. A
    // commented line does not count.
    const TCase cases[] = {
        {"[Settings]\ngtk-application-prefer-dark-theme=1\n", 0},
        {"[Settings]\ngtk-application-prefer-dark-theme = true\n", 0},
        {"[Settings]\ngtk-application-prefer-dark-theme=0\ngtk-theme-name=Adwaita-dark\n", 1},
        {"[Settings]\ngtk-theme-name=Adwaita-dark\n", 0},
        {"[Settings]\ngtk-theme-name=Adwaita\n", std::nullopt},
        {"# gtk-application-prefer-dark-theme=1\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LightThemeFromGtkSettings(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST_F(ThemePreferenceTest, RegistryValueComesFirst)
{
    // The file says dark while the registry says light, so an answer of 1 can only come from the
    // registry.
    WriteGtkSettings("[Settings]\ngtk-application-prefer-dark-theme=1\n");
    WriteValue(TRegistryValue::Integer(1));
    EXPECT_EQ(AppsUseLightTheme(), 1);
    WriteValue(TRegistryValue::Integer(0));
    EXPECT_EQ(AppsUseLightTheme(), 0);
    // A number other than 0 and 1 is still an answer: 7 counts as dark and does not fall through
    // to the file.
    WriteValue(TRegistryValue::Integer(7));
    EXPECT_EQ(AppsUseLightTheme(), 0);
    // A value that is not a number counts as dark.
    WriteValue(TRegistryValue::String(QStringLiteral("1")));
    EXPECT_EQ(AppsUseLightTheme(), 0);
}

TEST_F(ThemePreferenceTest, WithoutRegistryValueTheGtkSettingsAnswer)
{
    // The isolated home has no GNOME colour scheme set, so gsettings (when
    // present) answers "default" and the settings file decides.
    WriteGtkSettings("[Settings]\ngtk-application-prefer-dark-theme=0\n");
    EXPECT_EQ(AppsUseLightTheme(), 1);
    WriteGtkSettings("[Settings]\ngtk-application-prefer-dark-theme=1\n");
    EXPECT_EQ(AppsUseLightTheme(), 0);
    // With both sources gone the result must be empty, not a default of light or dark.
    QFile::remove(GtkSettingsPath());
    EXPECT_EQ(AppsUseLightTheme(), std::nullopt);
}
