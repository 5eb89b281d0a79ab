/*
 * Exercises the process-wide language state: choosing a startup language, building the shared
 * manager, looking texts up through it and listing the menu entries. Most tests set the state with
 * SelectStartupLanguage or InitLanguageManager over the sample reader and read it back through
 * free functions such as CurrentLanguage, AppLanguage and Lang. That state outlives a single test,
 * so the fixture resets it after each one. The two locale tests need no manager; they check how a
 * locale name or the environment becomes a language.
 */
#include "Tamb/Languages/AppLanguage.h"
#include "Tamb/Languages/LanguageManager.h"
#include "Tamb/Languages/LanguageManagerWithFallback.h"

#include "TestBundle.h"

using namespace Tamb;
using namespace LanguagesTest;

namespace {

class AppLanguageTest : public ::testing::Test {
protected:
    // LangBeforeSetupGivesThePlaceholder expects a null manager, so it would fail if an earlier
    // test in the same process left one installed.
    void TearDown() override { ResetLanguageManager(); }
};

struct StartupCase {
    TLanguageISO639 User;
    // std::nullopt means no switch was given, while QString() is a switch with an empty value.
    // Both leave the choice to the locale.
    std::optional<QString> Switch;
    TLanguageISO639 Expected;
};

TEST_F(AppLanguageTest, StartupLanguageFromLocaleAndSwitch)
{
    using L = TLanguageISO639;
    // A usable switch beats the locale, an unusable one leaves the locale's choice standing, and
    // English is the last resort. With ko and "xx" neither side names a bundled language, so the
    // result is en.
    const StartupCase cases[] = {
        {L::ISO_de, std::nullopt, L::ISO_de},
        {L::ISO_ko, std::nullopt, L::ISO_en},          // not in the bundle
        {L::ISO_xx, std::nullopt, L::ISO_en},          // locale unreadable
        {L::ISO_en, QStringLiteral("de"), L::ISO_de},
        {L::ISO_en, QStringLiteral("deu"), L::ISO_de}, // first two characters
        {L::ISO_fr, QStringLiteral("DE"), L::ISO_fr},  // codes are case-sensitive: ignored
        {L::ISO_fr, QStringLiteral("ko"), L::ISO_fr},  // not in the bundle: ignored
        {L::ISO_fr, QStringLiteral("d"), L::ISO_fr},
        {L::ISO_fr, QString(), L::ISO_fr},
        {L::ISO_ko, QStringLiteral("xx"), L::ISO_en},
    };
    for (const StartupCase& c : cases) {
        SelectStartupLanguage(SampleReader(), c.User, c.Switch);
        EXPECT_EQ(CurrentLanguage(), c.Expected) << LanguageCode(c.User).toStdString() << " "
                                                 << c.Switch.value_or(QStringLiteral("-")).toStdString();
        ASSERT_NE(AppLanguage(), nullptr);
        EXPECT_EQ(AppLanguage()->GetLanguage(), c.Expected);
        // The list is that of the bundle and stays the same whichever language was selected.
        EXPECT_EQ(AvailableLanguages(),
                  (QList{TLanguageISO639::ISO_de, TLanguageISO639::ISO_en, TLanguageISO639::ISO_fr}));
    }
}

TEST_F(AppLanguageTest, GermanLocaleGivesGermanWithEnglishForMissingKeys)
{
    SelectStartupLanguage(SampleReader(), TLanguageISO639::ISO_de, std::nullopt);
    EXPECT_EQ(Lang(QStringLiteral("btn_next"), QStringLiteral("mainui")), QStringLiteral("Weiter"));
    EXPECT_EQ(Lang(QStringLiteral("btn_close"), QStringLiteral("mainui")), QStringLiteral("Close"));
    // Neither German nor English has this key, so the placeholder comes back, with the page before
    // the "@" and the key after it.
    EXPECT_EQ(Lang(QStringLiteral("gone"), QStringLiteral("mainui")), QStringLiteral("[[mainui@gone]]"));
}

TEST_F(AppLanguageTest, InitLanguageManagerPicksTheManagerKind)
{
    using L = TLanguageISO639;
    // A fallback manager is built only when the fallback is a real language other than the main
    // one: de with en qualifies, en with en does not, and ISO_xx stands for no fallback.
    const std::tuple<L, L, bool> cases[] = {
        {L::ISO_de, L::ISO_en, true}, {L::ISO_en, L::ISO_en, false}, {L::ISO_de, L::ISO_xx, false}};
    for (const auto& [language, fallback, withFallback] : cases) {
        auto reader = SampleReader();
        InitLanguageManager(language, fallback, reader);
        TLanguageManagerClass* manager = AppLanguage();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(dynamic_cast<TLanguageManagerWithFallback*>(manager) != nullptr, withFallback);
        EXPECT_EQ(manager->GetLanguage(), language);
        EXPECT_EQ(manager->GetReader(), reader);
    }
}

TEST_F(AppLanguageTest, LangBeforeSetupGivesThePlaceholder)
{
    EXPECT_EQ(AppLanguage(), nullptr);
    EXPECT_EQ(Lang(QStringLiteral("error"), QStringLiteral("DIALOGS")), QStringLiteral("[[DIALOGS@error]]"));
}

TEST_F(AppLanguageTest, UserLanguageFromLocaleNames)
{
    // The part before "_" or "-" decides, in either case: "JA_jp" gives ja, although the command
    // line switch ignores "DE". "C" and "POSIX" name no language and give ISO_xx.
    const std::pair<const char16_t*, TLanguageISO639> cases[] = {
        {u"de_DE.UTF-8", TLanguageISO639::ISO_de}, {u"en-US", TLanguageISO639::ISO_en},
        {u"JA_jp", TLanguageISO639::ISO_ja},       {u"ko_KR.UTF-8", TLanguageISO639::ISO_ko},
        {u"C.UTF-8", TLanguageISO639::ISO_xx},     {u"C", TLanguageISO639::ISO_xx},
        {u"POSIX", TLanguageISO639::ISO_xx},       {u"", TLanguageISO639::ISO_xx},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(UserLanguageFromLocaleName(QString::fromUtf16(name)), expected) << QString::fromUtf16(name).toStdString();
}

TEST_F(AppLanguageTest, UserLocaleNameFollowsTheEnvironmentPrecedence)
{
    // Taken before the first change so the variables can be put back at the end. The checks in
    // between are EXPECT, which carries on after a failure, so the restoring lines are still
    // reached.
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    // An empty variable counts as not set, so LC_MESSAGES decides here and wins over LANG: fr, not
    // de.
    qputenv("LC_ALL", "");
    qputenv("LC_MESSAGES", "fr_FR.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(GetUserLanguage(), TLanguageISO639::ISO_fr);
    qputenv("LC_MESSAGES", "");
    EXPECT_EQ(GetUserLanguage(), TLanguageISO639::ISO_de);
    qputenv("LC_ALL", "ro_RO");
    EXPECT_EQ(GetUserLanguage(), TLanguageISO639::ISO_ro);
    EXPECT_EQ(UserLocaleName(), QStringLiteral("ro_RO"));
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_MESSAGES", saved[1]);
    qputenv("LANG", saved[2]);
}

TEST_F(AppLanguageTest, MenuListsAvailableLanguagesWithTheCurrentChecked)
{
    // The switch differs from the locale, so the checked entry shows that the menu follows the
    // selected language.
    SelectStartupLanguage(SampleReader(), TLanguageISO639::ISO_en, QStringLiteral("fr"));
    const QList<TLanguageMenuEntry> entries = LanguageMenuEntries();
    ASSERT_EQ(entries.size(), 3);
    const std::tuple<const char16_t*, bool, const char16_t*> expected[] = {
        {u"Deutsch", false, u"-language de"}, {u"English", false, u"-language en"}, {u"Français", true, u"-language fr"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].Text, QString::fromUtf16(std::get<0>(expected[i])));
        // The tag is the entry's position, and LanguageRestartPrefix takes it back to find the
        // language: tag 2 gives "-language fr".
        EXPECT_EQ(entries[i].Tag, i);
        EXPECT_EQ(entries[i].Checked, std::get<1>(expected[i]));
        EXPECT_EQ(LanguageRestartPrefix(entries[i].Tag), QString::fromUtf16(std::get<2>(expected[i])));
    }
    // With three entries the valid tags are 0 to 2. One past the end and a negative tag both give
    // an empty prefix.
    EXPECT_TRUE(LanguageRestartPrefix(3).isEmpty());
    EXPECT_TRUE(LanguageRestartPrefix(-1).isEmpty());
}

} // namespace
