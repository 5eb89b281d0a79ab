/*
 * Tests the language bundle built into the program, not the sample data. It checks the list of
 * languages and archive entries, the exact English texts, that the other languages translate each
 * listed key, and a startup run from locale and switch to the menu. The two tables below drive
 * most of it, so a change to the shipped texts or languages has to be made in them too.
 */
#include "Tamb/Languages/AppLanguage.h"
#include "Tamb/Languages/LanguageException.h"
#include "Tamb/Languages/LanguageManager.h"
#include "Tamb/Languages/LanguageManagerResourceReader.h"

#include <gtest/gtest.h>

using namespace Tamb;

namespace {

struct EnglishText {
    const char16_t* Page;
    const char16_t* Key;
    const char16_t* Text;
};

// Used twice: as the exact wording for English and as the list of keys that the other languages
// must have. The line break at the end of error_title is part of the text.
const EnglishText EnglishTexts[] = {
    {u"mainui", u"caption", u"%s Uninstaller"},
    {u"mainui", u"btn_next", u"Next"},
    {u"mainui", u"btn_close", u"Close"},
    {u"mainui", u"btn_uninstall", u"Uninstall"},
    {u"mainui", u"welcome_title", u"Welcome to the %s uninstaller"},
    {u"mainui", u"welcome_text",
     u"This application will help you uninstall this program from your computer and automatically remove any "
     u"leftover files. To continue press uninstall."},
    {u"mainui", u"remove_settings_data", u"Remove program settings and data"},
    {u"mainui", u"processes_title", u"The following processes need to be closed"},
    {u"mainui", u"processes_text",
     u"The following processes are interrupting the installation. Please save any work you may have, and close the "
     u"applications."},
    {u"mainui", u"processes_killall", u"Terminate All"},
    {u"mainui", u"installing_title", u"Uninstalling..."},
    {u"mainui", u"installing_waitingforexit", u"Waiting for program to exit..."},
    {u"mainui", u"installing_s1", u"Prepare"},
    {u"mainui", u"installing_s2", u"Delete files"},
    {u"mainui", u"installing_s3", u"Remove records"},
    {u"mainui", u"success_title", u"The application was successfully uninstalled"},
    {u"mainui", u"success_text",
     u"The application has been successfully removed from your computer! You may now close this window."},
    {u"mainui", u"error_title", u"The uninstallation process has failed\r\n"},
    {u"mainui", u"error_text",
     u"Try checking if any of the files are open and close them if they are. Than retry the uninstall process. If "
     u"that still doesn't work, please restart your computer and try again."},
    {u"DIALOGS", u"areyousure", u"Are you sure?"},
    {u"DIALOGS", u"error", u"Error"},
    {u"DIALOGS", u"noversioninstalled_text", u"There is no version of this software installed."},
};

// The order matters: the reader has to report the languages in this sequence.
const TLanguageISO639 ShippedLanguages[] = {
    TLanguageISO639::ISO_de, TLanguageISO639::ISO_en, TLanguageISO639::ISO_es, TLanguageISO639::ISO_fr,
    TLanguageISO639::ISO_ja, TLanguageISO639::ISO_pt, TLanguageISO639::ISO_ro, TLanguageISO639::ISO_zh,
};

TEST(ShippedBundle, ResourceHoldsTheLanguagesInOrder)
{
    // The resource has to be found whatever the case of its name.
    for (const char* name : {"localizations", "LOCALIZATIONS", "Localizations"}) {
        TLanguageManagerResourceReader reader{QString::fromLatin1(name)};
        EXPECT_EQ(reader.GetLanguages(), QList<TLanguageISO639>(std::begin(ShippedLanguages), std::end(ShippedLanguages)));
        QStringList expected;
        for (TLanguageISO639 language : ShippedLanguages) {
            const QString code = LanguageCode(language);
            // Each language contributes three entries, its root entry and two pages, with DIALOGS
            // before mainui.
            expected << code + QStringLiteral(".locbin") << code + QStringLiteral("/DIALOGS.locbin")
                     << code + QStringLiteral("/mainui.locbin");
            // The root entry only declares the language. It must exist with no content; a missing
            // entry would give std::nullopt, which does not equal an empty array.
            EXPECT_EQ(reader.ReadPage(QStringLiteral("*"), language), QByteArray());
        }
        EXPECT_EQ(reader.EntryNames(), expected);
    }
}

TEST(ShippedBundle, MissingResourceIsReported)
{
    // The constructor opens the resource, so a wrong name fails here and not at the first lookup.
    // The message has to quote the name that was asked for.
    try {
        TLanguageManagerResourceReader reader(QStringLiteral("nosuchbundle"));
        ADD_FAILURE() << "no exception";
    } catch (const TLanguageException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Language resource could not be opened.\r\"nosuchbundle\""));
    }
}

TEST(ShippedBundle, EnglishTextsAreExact)
{
    // A plain manager without fallback, so a text missing from the bundle fails the test and is
    // not filled in from elsewhere.
    TLanguageManager english(TLanguageISO639::ISO_en);
    english.SetReader(std::make_shared<TLanguageManagerResourceReader>(QStringLiteral("localizations")));
    for (const EnglishText& t : EnglishTexts) {
        QString value;
        EXPECT_TRUE(english.TryStringN(QString::fromUtf16(t.Key), QString::fromUtf16(t.Page), value));
        EXPECT_EQ(value, QString::fromUtf16(t.Text)) << QString::fromUtf16(t.Key).toStdString();
    }
}

TEST(ShippedBundle, EveryLanguageTranslatesEveryKey)
{
    auto reader = std::make_shared<TLanguageManagerResourceReader>(QStringLiteral("localizations"));
    for (TLanguageISO639 language : ShippedLanguages) {
        // English compared with itself would have no differing texts and fail the last check.
        if (language == TLanguageISO639::ISO_en)
            continue;
        TLanguageManager manager(language);
        manager.SetReader(reader);
        // Counts the texts that are not the same as in English. With 22 rows in the table, at
        // least 20 have to differ.
        int differing = 0;
        for (const EnglishText& t : EnglishTexts) {
            const QString key = QString::fromUtf16(t.Key), english = QString::fromUtf16(t.Text);
            QString value;
            // Stops at the first missing key, since the checks that follow would only judge an
            // empty value.
            ASSERT_TRUE(manager.TryStringN(key, QString::fromUtf16(t.Page), value))
                << LanguageCode(language).toStdString() << " " << key.toStdString();
            EXPECT_FALSE(value.trimmed().isEmpty());
            // The caller fills in the product name.
            EXPECT_EQ(value.count(QStringLiteral("%s")), english.count(QStringLiteral("%s"))) << key.toStdString();
            differing += value != english;
        }
        // A few words ("Error") may read the same; the rest must be translated.
        EXPECT_GE(differing, int(std::size(EnglishTexts)) - 2) << LanguageCode(language).toStdString();
    }
}

TEST(ShippedBundle, StartupPicksTheLocaleLanguageAndTheMenuListsNativeNames)
{
    // This overload of SelectStartupLanguage takes only the switch and finds the user's language
    // itself, so the test steers it through LC_ALL, which outranks the other locale variables.
    qputenv("LC_ALL", "de_DE.UTF-8");
    SelectStartupLanguage(std::nullopt);
    EXPECT_EQ(CurrentLanguage(), TLanguageISO639::ISO_de);
    EXPECT_EQ(Lang(QStringLiteral("btn_close"), QStringLiteral("mainui")), QStringLiteral("Schließen"));

    qputenv("LC_ALL", "ko_KR.UTF-8");
    // Both sources fail here: the bundle has no Korean, and "DE" is ignored because codes are
    // case-sensitive. That leaves English.
    SelectStartupLanguage(QStringLiteral("DE"));
    EXPECT_EQ(CurrentLanguage(), TLanguageISO639::ISO_en);
    EXPECT_EQ(Lang(QStringLiteral("error"), QStringLiteral("DIALOGS")), QStringLiteral("Error"));

    // Only the first two characters count, so "jap" selects ja even though LC_ALL still says
    // Korean.
    SelectStartupLanguage(QStringLiteral("jap"));
    EXPECT_EQ(CurrentLanguage(), TLanguageISO639::ISO_ja);
    QStringList texts;
    for (const TLanguageMenuEntry& entry : LanguageMenuEntries()) {
        texts << entry.Text;
        EXPECT_EQ(entry.Checked, entry.Text == QStringLiteral("日本語"));
    }
    // Splitting at spaces works because none of these native names contains one.
    EXPECT_EQ(texts, QString::fromUtf16(u"Deutsch English Español Français 日本語 Português Română 普通话").split(u' '));
    // There is no fixture here to clean up, so the test itself removes the variable it set and
    // drops the shared manager before other tests run.
    qunsetenv("LC_ALL");
    ResetLanguageManager();
}

} // namespace
