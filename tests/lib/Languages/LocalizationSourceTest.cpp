/*
 * Checks the parser for the plain text form of a language page, where each line holds a key, "="
 * and a value. It covers what is accepted, which errors are reported for which line, and that
 * EscapeLocalizationValue writes values the parser reads back unchanged.
 */
#include "Tamb/Languages/LocalizationSource.h"

#include "TestBundle.h"

using namespace Tamb;
using LanguagesTest::Page;

namespace {

TEST(LocalizationSource, ParsesKeysTextsAndEscapes)
{
    // Starts with a UTF-8 byte order mark, which must be skipped for "#" to be seen at the start
    // of the line. Line ends are mixed, and the last line has none. In the path line only the
    // first "=" separates, "\\" becomes one backslash and "\t" a tab, giving C:\Temp, a tab, then
    // x=1.
    const QByteArray source = "\xEF\xBB\xBF# comment\r\n"
                              "caption=%s Uninstaller\r\n"
                              "\n"
                              "error_title=The uninstallation process has failed\\r\\n\n"
                              "spaced= kept as is \n"
                              "path=C:\\\\Temp\\tx=1\n"
                              "empty=\n"
                              "native=日本語";
    QString error;
    const std::optional<TLanguagePage> page = ParseLocalizationSource(source, &error);
    ASSERT_TRUE(page.has_value()) << error.toStdString();
    EXPECT_EQ(*page, Page({{u"caption", u"%s Uninstaller"},
                           {u"error_title", u"The uninstallation process has failed\r\n"},
                           {u"spaced", u" kept as is "},
                           {u"path", u"C:\\Temp\tx=1"},
                           {u"empty", u""},
                           {u"native", u"日本語"}}));
}

TEST(LocalizationSource, RejectsMalformedLinesWithTheirNumber)
{
    const std::pair<QByteArray, const char*> cases[] = {
        {"a=1\nno separator\n", "line 2"},
        {"=text\n", "line 1: empty key"},
        {"a=1\nb=2\na=3\n", "line 3"},
        {"a=bad \\x escape\n", "line 1: unknown escape"},
        {"a=trailing\\", "line 1: backslash"},
        {"a=\xff\xfe\n", "not UTF-8"},
    };
    for (const auto& [source, expected] : cases) {
        QString error;
        EXPECT_FALSE(ParseLocalizationSource(source, &error).has_value()) << source.constData();
        EXPECT_TRUE(error.contains(QLatin1String(expected))) << error.toStdString();
    }
}

TEST(LocalizationSource, EscapeIsTheInverseOfParsing)
{
    const QString value = QStringLiteral("a\\b\r\nc\td=e#");
    // The line break inside the value has to be escaped, or the parser would see two lines.
    const QByteArray line = "k=" + EscapeLocalizationValue(value).toUtf8();
    const std::optional<TLanguagePage> page = ParseLocalizationSource(line);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->value(0).Value, value);
}

} // namespace
