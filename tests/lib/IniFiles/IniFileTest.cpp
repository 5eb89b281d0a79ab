/*
 * Checks reading, changing and writing INI files, mostly in memory: bytes go in through FromBytes,
 * values are read or written by section and key, and ToBytes gives the result to compare. Much of
 * it pins down what a rewrite must leave alone: unknown lines, spelling, order, encoding and
 * byte-order mark. One test feeds the same files in small pieces and expects the bytes that whole
 * loading gives. The last tests repeat the round trip on disk and cover files that cannot be read
 * or written.
 */
#include "Tamb/IniFiles/IniFile.h"

#include "QStringPrinter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace Tamb;

// Gives test text the CRLF line ends that ToBytes writes. The text ends at its first null byte, so
// UTF-16 input cannot be built this way.
QByteArray Crlf(const char* lines)
{
    return QByteArray(lines).replace("\n", "\r\n");
}

using LarkspanTest::ReadFileBytes;

// Returns the message of the EIniFileError the action throws, or an empty string when it throws
// nothing. Other exceptions pass through and fail the test.
QString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EIniFileError& error) {
        return error.Message();
    }
    return {};
}

TEST(IniFile, NewFileHasItsKeysInWritingOrderUnderTheirSections)
{
    TIniFile ini;
    ini.WriteInteger("General", "Theme index", 0);
    ini.WriteBool("General", "Update checking", true);
    ini.WriteInteger("Advanced", "Exception handling", 2);
    // General is written again after Advanced was begun; the key must join the existing section,
    // not open a second one.
    ini.WriteBool("General", "Load last project on startup", false);
    ini.WriteString("Modules", "Name", "x");
    EXPECT_EQ(ini.ToBytes(), Crlf("[General]\n"
                                  "Theme index=0\n"
                                  "Update checking=1\n"
                                  "Load last project on startup=0\n"
                                  "\n"
                                  "[Advanced]\n"
                                  "Exception handling=2\n"
                                  "\n"
                                  "[Modules]\n"
                                  "Name=x\n"));
    EXPECT_EQ(ini.Sections(), (QStringList{"General", "Advanced", "Modules"}));
    EXPECT_EQ(ini.Keys("general"), (QStringList{"Theme index", "Update checking", "Load last project on startup"}));
}

TEST(IniFile, RewriteKeepsUnknownSectionsKeysAndLinesAndWritesKeysInPlace)
{
    const QByteArray original = Crlf("; written by hand\n"
                                     "[Extra]\n"
                                     "Mine = stays \n"
                                     "not a key line\n"
                                     "[General]\n"
                                     "Unknown=1\n"
                                     "theme INDEX=5\n"
                                     "Other=2\n"
                                     "\n"
                                     "[Last]\n"
                                     "k=v\n");
    TIniFile ini = TIniFile::FromBytes(original);
    EXPECT_EQ(ini.ToBytes(), original); // untouched, it reads back byte for byte

    // The lookup ignores case, but the line keeps its own spelling: "theme INDEX=5" becomes "theme
    // INDEX=1". A new key goes after the last line of its section and before the blank line, so
    // the gap to the next section stays.
    ini.WriteInteger("GENERAL", "Theme index", 1);
    ini.WriteString("general", "New key", "n");
    EXPECT_EQ(ini.ToBytes(), Crlf("; written by hand\n"
                                  "[Extra]\n"
                                  "Mine = stays \n"
                                  "not a key line\n"
                                  "[General]\n"
                                  "Unknown=1\n"
                                  "theme INDEX=1\n"
                                  "Other=2\n"
                                  "New key=n\n"
                                  "\n"
                                  "[Last]\n"
                                  "k=v\n"));
    // The value is everything after the equals sign, with both spaces, while the name "Mine " lost
    // its own.
    EXPECT_EQ(ini.ReadString("extra", "MINE", {}), QStringLiteral(" stays "));
}

TEST(IniFile, NamesAreComparedWithoutRegardToCase)
{
    const TIniFile ini = TIniFile::FromBytes("[Last Session]\nNet URL=http://a\n");
    const QString forms[][2] = {
        {"Last Session", "Net URL"}, {"last session", "net url"}, {"LAST SESSION", "NET URL"}, {"lAsT sEsSiOn", "nEt UrL"}};
    for (const auto& form : forms) {
        EXPECT_EQ(ini.ReadString(form[0], form[1], "missing"), QStringLiteral("http://a")) << form[0].toStdString();
        EXPECT_TRUE(ini.ValueExists(form[0], form[1]));
        EXPECT_TRUE(ini.SectionExists(form[0]));
    }
    // One character more must not match, so names are compared whole and not by their beginning.
    EXPECT_FALSE(ini.ValueExists("Last Session", "Net URL2"));
    EXPECT_FALSE(ini.ValueExists("Other", "Net URL"));
}

TEST(IniFile, ValuesKeepSpacesAndEveryTextRoundTrips)
{
    // Brackets, semicolons and further equals signs mean nothing inside a value, because the first
    // equals sign ends the key name. All these characters exist in Windows-1252, so the file stays
    // in that encoding.
    const QStringList values = {"", " ", "  lead", "trail  ", "  both  ", "a=b=c", "[x]", ";not a comment",
                                "\ttab\t", "caf\u00E9 \u20AC", "\"quoted\"", "100%"};
    TIniFile ini;
    for (int i = 0; i < values.size(); ++i)
        ini.WriteString("S", QStringLiteral("Key%1").arg(i), values[i]);
    const TIniFile back = TIniFile::FromBytes(ini.ToBytes());
    EXPECT_EQ(back.Encoding(), TIniEncoding::Ansi);
    // Value returns an optional, so the empty string has to come back as a value that is present
    // and not as a missing key.
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.Value("S", QStringLiteral("Key%1").arg(i)), std::optional<QString>(values[i])) << i;
}

TEST(IniFile, KeyNamesLoseTheirSurroundingSpacesButValuesDoNot)
{
    const TIniFile ini = TIniFile::FromBytes("  [ Sec ]  \n   key name   =  value \n");
    EXPECT_EQ(ini.Sections(), QStringList{"Sec"});
    EXPECT_EQ(ini.ReadString("Sec", "key name", {}), QStringLiteral("  value "));
}

TEST(IniFile, WithoutByteOrderMarkTheFileIsWindows1252)
{
    const TIniFile ini = TIniFile::FromBytes("[S]\nk=\x80 caf\xE9 \x93q\x94\n");
    EXPECT_EQ(ini.Encoding(), TIniEncoding::Ansi);
    EXPECT_EQ(ini.ReadString("S", "k", {}), QStringLiteral("\u20AC caf\u00E9 \u201Cq\u201D"));
    // The characters come back as the same single bytes, while the bare line feeds of the input
    // are written as CRLF.
    EXPECT_EQ(ini.ToBytes(), QByteArray("[S]\r\nk=\x80 caf\xE9 \x93q\x94\r\n"));
}

TEST(IniFile, AByteOrderMarkPicksTheEncodingAndIsWrittenBack)
{
    const QString value = QStringLiteral("\u65E5\u672C \u20AC");
    const struct {
        const char* name;
        QByteArray bom;
        TIniEncoding encoding;
        QByteArray (*encode)(const QString&);
    } cases[] = {
        {"utf-8", QByteArray("\xEF\xBB\xBF"), TIniEncoding::Utf8, [](const QString& t) { return t.toUtf8(); }},
        {"utf-16le", QByteArray("\xFF\xFE"), TIniEncoding::Utf16LE,
         [](const QString& t) { return QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2); }},
        {"utf-16be", QByteArray("\xFE\xFF"), TIniEncoding::Utf16BE,
         [](const QString& t) {
             QByteArray bytes;
             for (const QChar c : t) {
                 // High byte first: U+65E5 becomes 0x65 0xE5.
                 bytes.append(static_cast<char>(c.unicode() >> 8));
                 bytes.append(static_cast<char>(c.unicode() & 0xFF));
             }
             return bytes;
         }},
    };
    for (const auto& c : cases) {
        const QByteArray file = c.bom + c.encode(QStringLiteral("[S]\r\nk=") + value + QStringLiteral("\r\n"));
        TIniFile ini = TIniFile::FromBytes(file);
        EXPECT_EQ(ini.Encoding(), c.encoding) << c.name;
        EXPECT_EQ(ini.ReadString("S", "k", {}), value) << c.name;
        EXPECT_EQ(ini.ToBytes(), file) << c.name;
        // After a change the mark must still be there and the new text must be in the encoding it
        // announces, or the reload below would read something else.
        ini.WriteString("S", "k2", QStringLiteral("\u00E9"));
        EXPECT_TRUE(ini.ToBytes().startsWith(c.bom)) << c.name;
        EXPECT_EQ(TIniFile::FromBytes(ini.ToBytes()).ReadString("S", "k2", {}), QStringLiteral("\u00E9")) << c.name;
    }
}

TEST(IniFile, OnlyTheFirstByteOrderMarkIsTheMark)
{
    // Also where a later line starts with one.
    for (const QByteArray& file : {QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFk=v\r\n"),
                                   QByteArray("\xEF\xBB\xBF[s]\r\n\xEF\xBB\xBFk=\xEF\xBB\xBFv\r\n")}) {
        // A further mark is ordinary text of its line. Dropping it would make the written file
        // three bytes shorter for each one.
        const TIniFile ini = TIniFile::FromBytes(file);
        EXPECT_EQ(ini.ToBytes(), file);
        EXPECT_EQ(ini.Encoding(), TIniEncoding::Utf8);
    }
}

TEST(IniFile, TextTheCodePageCannotHoldIsWrittenAsUtf8InsteadOfLost)
{
    TIniFile ini = TIniFile::FromBytes("[S]\nplain=caf\xE9\n");
    // These characters have no Windows-1252 byte, so the whole file changes to UTF-8 and gets a
    // mark. The older value has to be converted with it: its é was the single byte 0xE9, which is
    // not valid UTF-8 there.
    ini.WriteString("S", "k", QStringLiteral("\u65E5\u672C"));
    const QByteArray bytes = ini.ToBytes();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const TIniFile back = TIniFile::FromBytes(bytes);
    EXPECT_EQ(back.ReadString("S", "k", {}), QStringLiteral("\u65E5\u672C"));
    EXPECT_EQ(back.ReadString("S", "plain", {}), QStringLiteral("caf\u00E9"));
}

TEST(IniFile, IntegersAndFlagsFollowTheReadRules)
{
    // Spaces around a number are ignored, and text that is not a number to its end gives the
    // default, so "12abc" reads as 42. Decimal values must fit an int: 2147483648 is one too many
    // and gives the default instead of wrapping. Hex digits are taken as a 32-bit pattern, so
    // 0xFFFFFFFF is -1, while the nine digits of 0x123456789 are too many. A flag is true for any
    // number but zero. The smallest int is written as a subtraction because 2147483648 is not an
    // int literal.
    const struct {
        const char* text;
        int integer; // with default 42
        bool flag;   // with default true
    } cases[] = {
        {"7", 7, true},          {"-1", -1, true},      {"0", 0, false},           {" 12 ", 12, true},
        {"0x1F", 31, true},      {"0X10", 16, true},    {"-0x10", -16, true},      {"0xFFFFFFFF", -1, true},
        {"+5", 5, true},         {"abc", 42, true},     {"", 42, true},            {"1.5", 42, true},
        {"12abc", 42, true},     {"0x", 42, true},      {"0xG", 42, true},         {"--1", 42, true},
        {"2147483647", 2147483647, true},               {"-2147483648", -2147483647 - 1, true},
        {"2147483648", 42, true}, {"99999999999999999999", 42, true},             {"0x123456789", 42, true},
    };
    for (const auto& c : cases) {
        const TIniFile ini = TIniFile::FromBytes(QByteArray("[S]\nk=") + c.text + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "k", 42), c.integer) << c.text;
        EXPECT_EQ(ini.ReadBool("S", "k", true), c.flag) << c.text;
    }
    // A missing section gives the default, just as an unreadable value does.
    const TIniFile empty;
    EXPECT_EQ(empty.ReadInteger("S", "k", 42), 42);
    EXPECT_FALSE(empty.ReadBool("S", "k", false));
}

TEST(IniFile, WrittenIntegersAndFlagsReadBack)
{
    TIniFile ini;
    ini.WriteInteger("S", "neg", -123);
    ini.WriteBool("S", "on", true);
    ini.WriteBool("S", "off", false);
    // Read as text to fix the stored form: flags are 1 and 0, not words.
    EXPECT_EQ(ini.ReadString("S", "neg", {}), QStringLiteral("-123"));
    EXPECT_EQ(ini.ReadString("S", "on", {}), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString("S", "off", {}), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadInteger("S", "neg", 0), -123);
}

TEST(IniFile, FirstOfRepeatedKeysCountsAndIsTheOneRewritten)
{
    TIniFile ini = TIniFile::FromBytes("[S]\nk=1\nK=2\n[s]\nk=3\nnew=4\n");
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1);
    EXPECT_EQ(ini.ReadInteger("S", "new", 0), 4); // a repeated section is still the section
    // Only the first match changes. The second K and the k of the repeated section stay, though
    // all three have the same name when case is ignored.
    ini.WriteInteger("S", "k", 9);
    EXPECT_EQ(ini.ToBytes(), Crlf("[S]\nk=9\nK=2\n[s]\nk=3\nnew=4\n"));
}

TEST(IniFile, LineBreaksOrBracketsThatWouldChangeTheFileAreRefused)
{
    TIniFile ini;
    ini.WriteString("S", "k", "kept");
    const QByteArray before = ini.ToBytes();
    // Each of these would read back as something else. The first value would add a General section
    // with a key of its own, a key "k=x" would be split at its equals sign, and " k" would lose
    // its space.
    const std::function<void()> refused[] = {
        [&] { ini.WriteString("S", "k", "a\r\n[General]\r\nTheme index=1"); },
        [&] { ini.WriteString("S", "k", "a\nb"); },
        [&] { ini.WriteString("S", "k=x", "v"); },
        [&] { ini.WriteString("S", "k\n", "v"); },
        [&] { ini.WriteString("S", "", "v"); },
        [&] { ini.WriteString("S", " k", "v"); },
        [&] { ini.WriteString("S", "[k]", "v"); },
        [&] { ini.WriteString("S", ";k", "v"); },
        [&] { ini.WriteString("S]\n[T", "k", "v"); },
        [&] { ini.WriteString("", "k", "v"); },
    };
    for (const auto& write : refused)
        EXPECT_FALSE(ErrorOf(write).isEmpty());
    // A write that is refused must leave nothing behind, neither a new section nor part of a
    // value.
    EXPECT_EQ(ini.ToBytes(), before);
    EXPECT_EQ(ErrorOf([&] { ini.WriteString("S", "k", "a\nb"); }),
              QStringLiteral("The value of \"k\" holds a line break, which an INI file cannot hold."));
}

TEST(IniFile, MalformedInputReadsWithoutFailing)
{
    // Lengths are given where the data holds null bytes, since the text would otherwise end at the
    // first. Two inputs break off inside a character: one byte after a UTF-16 mark, and a UTF-8
    // lead byte with nothing following.
    const QByteArray inputs[] = {
        QByteArray(), QByteArray("\0\0\0", 3), QByteArray("=\n==\n[\n]\n[]\n[[x]]\nk\n"), QByteArray("\xFF\xFE\x00", 3),
        QByteArray("\xEF\xBB\xBF\xC3"), QByteArray(1000, '\n'), QByteArray("no section=1\n"),
    };
    for (const QByteArray& input : inputs) {
        const TIniFile ini = TIniFile::FromBytes(input);
        EXPECT_EQ(ini.ReadInteger("S", "k", 5), 5);
        TIniFile copy = ini;
        // Odd content must not swallow a later write: the key has to be found again once the
        // changed file is read back.
        copy.WriteInteger("S", "k", 1);
        EXPECT_EQ(TIniFile::FromBytes(copy.ToBytes()).ReadInteger("S", "k", 5), 1);
    }
    // A key before any section belongs to no section a program asks for.
    EXPECT_FALSE(TIniFile::FromBytes("no section=1\n").ValueExists("", "no section"));
}

// Reads `file` as a rewrite of `keys` in "S" would, handed over in pieces of
// `size` bytes after a first one holding the byte-order mark.
TIniFile ReadForRewrite(const QByteArray& file, qsizetype size, const QStringList& keys)
{
    // The reader is told the keys beforehand, so it can skip their old values instead of keeping
    // them.
    TIniFile::TPieceReader reader(QStringLiteral("S"), keys);
    // Three bytes is the length of the longest mark, the UTF-8 one. A shorter file is handed over
    // whole, as first() must not go past the end.
    qsizetype at = std::min<qsizetype>(3, file.size());
    reader.Feed(QByteArrayView(file).first(at));
    for (; at < file.size(); at += size) {
        reader.Feed(QByteArrayView(file).sliced(at, std::min(size, file.size() - at)));
    }
    return reader.Finish();
}

TEST(IniFile, ARewriteWrittenInPiecesGivesTheBytesOfAWholeOne)
{
    // 70000 bytes is more than 64 KiB (65536), so this value cannot fit in one block of that size.
    const QByteArray long1252 = QByteArray(70000, 'v') + "é";
    // Covers an empty file, repeated sections and keys, lone carriage returns, a missing last line
    // break, lines that only look like the key, and all three kinds of encoding: no mark, UTF-8
    // and UTF-16. The UTF-16 file has its length given, 20 bytes, because every second byte of its
    // text is null.
    const QByteArray files[] = {
        QByteArray(),
        Crlf("; c=1\n[Other]\nk=other\n\n[S]\nk=old\n x = spaced \nK=second\n[s]\nnew=kept\n[S]\ny=1"),
        "[S]\rk=a\r\r\n[T]\nk=b\n[S]\nother=" + long1252 + "\r\nk=late\r\n",
        "k=before any section\n[x=y]\n[S]\n;k=comment\n[k=bracketed\n =blank name\nk\nK =" + long1252 + "\r",
        "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9t\xC3\xA9\r\nfar=\xE6\x97\xA5" + QByteArray(70000, 'w') + "\xE2\x82\xAC\r\n",
        QByteArray("\xFF\xFE[\0S\0]\0\n\0k\0=\0o\0l\0d\0", 20),
        Crlf("[Other]\nx=1"),
    };
    const QStringList keys = {QStringLiteral("k"), QStringLiteral("new"), QStringLiteral("y")};
    for (const QByteArray& file : files) {
        // The small sizes cut through line ends and multi-byte characters; the largest exceeds
        // every file here, so the rest arrives in one piece.
        for (const qsizetype size : {1, 2, 5, 4096, 1 << 20}) {
            TIniFile whole = TIniFile::FromBytes(file);
            TIniFile pieces = ReadForRewrite(file, size, keys);
            EXPECT_EQ(pieces.Encoding(), whole.Encoding());
            const bool wide = whole.Encoding() == TIniEncoding::Utf16LE || whole.Encoding() == TIniEncoding::Utf16BE;
            // The old value of a listed key was skipped and is gone, so asking for the bytes
            // before writing a new one must throw rather than give a file with a gap. UTF-16 files
            // are left out of this check.
            if (!wide && whole.ValueExists(QStringLiteral("S"), QStringLiteral("k"))) {
                EXPECT_THROW(pieces.ToBytes(), EIniFileError) << "a skipped value left unwritten";
            }
            for (const QString& key : keys) {
                // Both added characters exist in Windows-1252, so a file without a mark does not
                // change its encoding here.
                const QString value = key + QStringLiteral(" \u00E9\u20AC");
                whole.WriteString(QStringLiteral("S"), key, value);
                pieces.WriteString(QStringLiteral("S"), key, value);
            }
            whole.WriteString(QStringLiteral("S"), QStringLiteral("big"), QString(100000, u'b'));
            // Four pieces of 25000 make the same 100000 characters that the whole file got in one
            // string.
            pieces.WriteAscii(QStringLiteral("S"), QStringLiteral("big"), [](const auto& put) {
                for (int i = 0; i < 4; ++i) {
                    put(QByteArray(25000, 'b'));
                }
            });
            const QByteArray expected = whole.ToBytes();
            EXPECT_EQ(pieces.ToBytes(), expected) << size << " " << file.left(40).toStdString();
            QByteArray written;
            int writes = 0;
            EXPECT_TRUE(pieces.WriteTo([&](QByteArrayView piece) {
                written.append(piece);
                ++writes;
                return true;
            }));
            EXPECT_EQ(written, expected);
            // Keeps the output from being handed over in one go: a file of about 170000 bytes
            // needs at least two calls.
            EXPECT_GE(writes, static_cast<int>(expected.size() / (64 * 1024)));
            // A receiver that returns false makes WriteTo return false. This is a further pass
            // over the same object, so producing the bytes must not use them up.
            EXPECT_FALSE(pieces.WriteTo([](QByteArrayView) { return false; }));
        }
    }
}

// Each test gets its own folder, which QTemporaryDir removes with the fixture.
class IniFileOnDisk : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }
};

TEST_F(IniFileOnDisk, SaveAndLoadRoundTrip)
{
    TIniFile ini;
    ini.WriteString("Last session", "Net URL", "  http://x/?a=b  ");
    ini.WriteInteger("Last session", "Net method", 4);
    const QString path = PathOf("project.ini");
    ini.Save(path);
    EXPECT_EQ(ReadFileBytes(path), ini.ToBytes());
    const TIniFile back = TIniFile::Load(path);
    EXPECT_EQ(back.ReadString("last session", "net url", {}), QStringLiteral("  http://x/?a=b  "));
    EXPECT_EQ(back.ReadInteger("Last session", "Net method", 0), 4);
}

TEST_F(IniFileOnDisk, MissingFileIsEmptyAndUnreadableOneRaises)
{
    // A file that does not exist counts as empty and raises nothing. A folder of that name does
    // exist but cannot be read as a file, which makes the read fail without touching permissions.
    EXPECT_TRUE(TIniFile::Load(PathOf("missing.ini")).Sections().isEmpty());
    const QString folder = PathOf("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(ErrorOf([&] { TIniFile::Load(folder); }).startsWith("Cannot read file \"" + folder + "\": "));
    // Save does not create the missing folder. Only the start of the message is compared, since
    // the reason after the colon can differ between systems.
    EXPECT_TRUE(ErrorOf([&] { TIniFile().Save(PathOf("no-folder/x.ini")); })
                    .startsWith("Cannot write file \"" + PathOf("no-folder/x.ini") + "\": "));
}

} // namespace
