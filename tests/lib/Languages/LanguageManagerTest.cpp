/*
 * Covers the path of a text from the zip archive to the caller: the reader lists languages and
 * hands out raw pages, the manager loads a page on first use and looks keys up in it, and the
 * fallback manager asks a second language when the first has no answer. The last tests cover
 * placeholder parsing, which sits on top of those lookups. Most tests use the sample bundle; those
 * about archive names build small archives of their own.
 */
#include "Tamb/Languages/LanguageException.h"
#include "Tamb/Languages/LanguageManager.h"
#include "Tamb/Languages/LanguageManagerWithFallback.h"

#include "TestBundle.h"

#include <QMap>

using namespace Tamb;
using namespace LanguagesTest;

namespace {

// Counts how often each page is asked for.
class CountingReader final : public TLanguageManagerReader {
public:
    explicit CountingReader(std::shared_ptr<TLanguageManagerReader> inner) : m_inner(std::move(inner)) {}
    std::optional<QByteArray> ReadPage(const QString& page, TLanguageISO639 language) override
    {
        // Counted before the call is passed on, so a request for a page that does not exist is
        // recorded as well. A key looks like "en/mainui", and operator[] starts a new one at 0.
        ++Requests[LanguageCode(language) + u'/' + page];
        return m_inner->ReadPage(page, language);
    }
    QList<TLanguageISO639> GetLanguages() override { return m_inner->GetLanguages(); }
    QMap<QString, int> Requests;

private:
    std::shared_ptr<TLanguageManagerReader> m_inner;
};

TEST(LanguageZipReader, LanguagesComeFromRootEntriesInArchiveOrder)
{
    // Only three entries yield a new language. zh comes first, "DE.locbin" is refused for its case
    // so de comes from "de.extra.locbin", and "ro" counts even without an extension.
    // "zh_CN.locbin" would give zh again and is dropped.
    TLanguageManagerZipReader reader(Bundle({
        {"zh.locbin", {}},
        {"xx.locbin", {}},          // "no language"
        {"qq.locbin", {}},          // not in the table
        {"k.locbin", {}},           // too short to be a code
        {"DE.locbin", {}},          // codes are lower case
        {"ja/mainui.locbin", {}},   // a page does not declare a language
        {"de.extra.locbin", {}},    // the first two characters count
        {"zh_CN.locbin", {}},       // already listed
        {"ro", {}},                 // no extension
    }));
    EXPECT_EQ(reader.GetLanguages(),
              (QList{TLanguageISO639::ISO_zh, TLanguageISO639::ISO_de, TLanguageISO639::ISO_ro}));
}

TEST(LanguageZipReader, ReadsPagesByCaseInsensitiveName)
{
    TLanguageManagerZipReader reader(Bundle({{"DE.LOCBIN", "root"}, {"de/MainUI.locbin", "page"}}));
    // The page name "*" stands for the language's root entry, here "DE.LOCBIN". Unlike language
    // detection, reading a page ignores case.
    EXPECT_EQ(reader.ReadPage(QStringLiteral("*"), TLanguageISO639::ISO_de), QByteArray("root"));
    EXPECT_EQ(reader.ReadPage(QStringLiteral("mainui"), TLanguageISO639::ISO_de), QByteArray("page"));
    // A missing page gives no value at all, which keeps it apart from a page that exists but is
    // empty.
    EXPECT_FALSE(reader.ReadPage(QStringLiteral("DIALOGS"), TLanguageISO639::ISO_de).has_value());
    EXPECT_FALSE(reader.ReadPage(QStringLiteral("mainui"), TLanguageISO639::ISO_fr).has_value());
}

TEST(LanguageZipReader, NonArchiveDataIsRefused)
{
    // No data, plain text, and an archive cut after 40 bytes, which loses the directory that a zip
    // file keeps at its end. The constructor itself throws, so bad data shows up before any page
    // is read.
    const QByteArray cases[] = {{}, "not a zip at all", SampleBundle().left(40)};
    for (const QByteArray& data : cases)
        EXPECT_THROW(TLanguageManagerZipReader{data}, TLanguageException);
}

TEST(LanguageManager, LooksUpTextsAndShowsPlaceholdersForMissingKeys)
{
    TLanguageManager manager(TLanguageISO639::ISO_en);
    manager.SetReader(SampleReader());
    // For a missing key Str and S give the placeholder, StringN gives an empty string, and
    // TryStringN returns false. Found is that last result.
    struct Case { const char16_t* Key; const char16_t* Page; const char16_t* Str; const char16_t* StringN; bool Found; };
    const Case cases[] = {
        {u"caption", u"mainui", u"%s Uninstaller", u"%s Uninstaller", true},
        {u"error", u"DIALOGS", u"Error", u"Error", true},
        {u"nokey", u"mainui", u"[[mainui@nokey]]", u"", false},
        {u"error", u"dialogs", u"Error", u"Error", true}, // archive names ignore case
        {u"x", u"nopage", u"[[nopage@x]]", u"", false},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromUtf16(c.Key), page = QString::fromUtf16(c.Page);
        EXPECT_EQ(manager.Str(key, page), QString::fromUtf16(c.Str));
        EXPECT_EQ(manager.S(key, page), QString::fromUtf16(c.Str));
        EXPECT_EQ(manager.StringN(key, page), QString::fromUtf16(c.StringN));
        // Filled beforehand to show that TryStringN overwrites the output on failure too: "stale"
        // must become empty, so a caller never keeps an old text.
        QString value = QStringLiteral("stale");
        EXPECT_EQ(manager.TryStringN(key, page, value), c.Found);
        EXPECT_EQ(value, QString::fromUtf16(c.StringN));
    }
}

TEST(LanguageManager, ReadsEachPageOnceEvenWhenMissing)
{
    // Held by the test as well as by the manager, so the counts can be read after the lookups.
    auto reader = std::make_shared<CountingReader>(SampleReader());
    TLanguageManager manager(TLanguageISO639::ISO_en);
    manager.SetReader(reader);
    // Three rounds make six lookups in mainui and three in nopage.
    for (int i = 0; i < 3; ++i) {
        manager.S(QStringLiteral("caption"), QStringLiteral("mainui"));
        manager.S(QStringLiteral("btn_next"), QStringLiteral("mainui"));
        manager.S(QStringLiteral("x"), QStringLiteral("nopage"));
    }
    // Each page is requested once despite the repeats. The manager has to remember that nopage is
    // missing, or the reader would be asked three times. PagesLoaded counts the missing page too,
    // hence 2.
    EXPECT_EQ(reader->Requests, (QMap<QString, int>{{QStringLiteral("en/mainui"), 1}, {QStringLiteral("en/nopage"), 1}}));
    EXPECT_EQ(manager.PagesLoaded(), 2);
}

TEST(LanguageManager, WithoutReaderLookupsFail)
{
    TLanguageManager plain(TLanguageISO639::ISO_en);
    TLanguageManagerWithFallback withFallback(TLanguageISO639::ISO_de, TLanguageISO639::ISO_en);
    // The casts give both list elements the same base pointer type, which the braced list needs
    // for its type to be deduced.
    for (TLanguageManagerClass* manager : {static_cast<TLanguageManagerClass*>(&plain),
                                           static_cast<TLanguageManagerClass*>(&withFallback)}) {
        // Caught by hand rather than with EXPECT_THROW because the message is checked as well.
        // ADD_FAILURE is reached only if the lookup returns.
        try {
            manager->S(QStringLiteral("caption"), QStringLiteral("mainui"));
            ADD_FAILURE() << "no exception";
        } catch (const TLanguageException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("There is no language reader assigned."));
        }
    }
}

TEST(LanguageManagerWithFallback, MissingTextsComeFromTheFallback)
{
    TLanguageManagerWithFallback manager(TLanguageISO639::ISO_de, TLanguageISO639::ISO_en);
    manager.SetReader(SampleReader());
    EXPECT_EQ(manager.GetLanguage(), TLanguageISO639::ISO_de);
    EXPECT_EQ(manager.GetFallbackLanguage(), TLanguageISO639::ISO_en);
    // One SetReader call on the outer manager has to reach both inner ones, since each loads its
    // own language's pages through it.
    EXPECT_EQ(manager.Primary().GetReader(), manager.GetReader());
    EXPECT_EQ(manager.Fallback().GetReader(), manager.GetReader());

    struct Case { const char16_t* Key; const char16_t* Page; const char16_t* Str; const char16_t* StringN; };
    const Case cases[] = {
        {u"btn_next", u"mainui", u"Weiter", u"Weiter"},
        {u"btn_close", u"mainui", u"Close", u"Close"}, // lacking in German
        {u"error", u"DIALOGS", u"Fehler", u"Fehler"},
        {u"nokey", u"mainui", u"[[mainui@nokey]]", u""}, // lacking in both
    };
    // The placeholder or empty string may appear only after both languages have failed. If the
    // German manager's placeholder were taken as an answer, btn_close would never reach the
    // English "Close".
    for (const Case& c : cases) {
        const QString key = QString::fromUtf16(c.Key), page = QString::fromUtf16(c.Page);
        EXPECT_EQ(manager.S(key, page), QString::fromUtf16(c.Str)) << key.toStdString();
        EXPECT_EQ(manager.SN(key, page), QString::fromUtf16(c.StringN)) << key.toStdString();
    }
}

TEST(LanguageManagerWithFallback, TruncatedPageKeepsItsCompleteEntriesAndFallsBack)
{
    TLanguageManagerWithFallback manager(TLanguageISO639::ISO_fr, TLanguageISO639::ISO_en);
    manager.SetReader(SampleReader());
    EXPECT_EQ(manager.S(QStringLiteral("btn_next"), QStringLiteral("mainui")), QStringLiteral("Suivant"));
    // The entry cut short is dropped, not read past the data; English fills in.
    EXPECT_EQ(manager.S(QStringLiteral("btn_close"), QStringLiteral("mainui")), QStringLiteral("Close"));
    EXPECT_EQ(manager.S(QStringLiteral("error"), QStringLiteral("DIALOGS")), QStringLiteral("Error"));
}

TEST(LanguageManagerClass, ParseStrReplacesOnlyWholePlaceholders)
{
    TLanguageManager manager(TLanguageISO639::ISO_en);
    manager.SetReader(SampleReader());
    // Replaced tells whether the text had the form of a placeholder, not whether it changed: a
    // missing key gives true with the same text.
    struct Case { const char16_t* Text; const char16_t* Result; bool Replaced; };
    const Case cases[] = {
        {u"[[mainui@btn_next]]", u"Next", true},
        {u"[[mainui@nokey]]", u"[[mainui@nokey]]", true}, // replaced by the placeholder itself
        {u"[[mainui@a@b]]", u"[[mainui@a@b]]", true},     // page ends at the first "@"
        {u"x[[mainui@btn_next]]", u"x[[mainui@btn_next]]", false},
        {u"[[mainui@btn_next]] ", u"[[mainui@btn_next]] ", false},
        {u"[[mainui-btn_next]]", u"[[mainui-btn_next]]", false},
        {u"[[]]", u"[[]]", false},
        {u"", u"", false},
        {u"<NXT>", u"<NXT>", false},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf16(c.Text);
        // ParseStrInplace changes its argument and reports whether it replaced anything, while
        // ParseStr returns the result. Both have to agree on every row.
        EXPECT_EQ(manager.ParseStrInplace(text), c.Replaced) << QString::fromUtf16(c.Text).toStdString();
        EXPECT_EQ(text, QString::fromUtf16(c.Result));
        EXPECT_EQ(manager.ParseStr(QString::fromUtf16(c.Text)), QString::fromUtf16(c.Result));
    }
}

TEST(LanguageManagerClass, ParseStrAllReplacesEverySpan)
{
    TLanguageManager manager(TLanguageISO639::ISO_en);
    manager.SetReader(SampleReader());
    // A span runs from "[[" to the next "]]". One without an "@" is copied as it stands and the
    // search goes on, so a later span is still replaced; an unclosed one stays as it is. In the
    // nested row the page is mainui and the key is "[[DIALOGS@error", which is not found, so the
    // same text comes back.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"[[mainui@btn_next]] or [[mainui@btn_close]]!", u"Next or Close!"},
        {u"a [[no at]] b [[DIALOGS@error]]", u"a [[no at]] b Error"},
        {u"open [[mainui@btn_next", u"open [[mainui@btn_next"},
        {u"[[mainui@[[DIALOGS@error]]", u"[[mainui@[[DIALOGS@error]]"}, // first "]]" closes the outer span
        {u"plain", u"plain"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(manager.ParseStrAll(QString::fromUtf16(text)), QString::fromUtf16(expected));
}

} // namespace
