/*
 * Checks the project file format by saving projects, reading them back and comparing both the
 * values and the exact bytes. Hand-made files go through ReadBytes or ReadFile to show how odd,
 * damaged or refused input is treated, while Save is checked against files that already hold
 * foreign sections, other encodings or broken text. The value codecs are compared with Qt's own
 * base64 routines as the reference. The last tests make the disk and the rename fail, and let a
 * separate Python program read a saved file.
 */
#include "projects/ProjectFile.h"
#include "projects/ProjectKeys.h"
#include "projects/ProjectValues.h"

#include "../../support/QStringPrinter.h"
#include "../../support/TestFiles.h"
#include "OddProject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sched.h>

#include <random>

using namespace Larkspan;
using LarkspanTest::ReadFileBytes;
using LarkspanTest::WriteFileBytes;
using LarkspanTest::OddProject;

namespace {

// The spelling is part of the format, "recieve" and the mixed capitals included, and so is the
// order. Correcting a name here or in ProjectKeys would make existing files lose that value on
// loading.
const QStringList kClassicKeys = {
    "Net URL", "Net method", "Net enable cookie", "Net handle redirect", "Net enable compressor",
    "Net enable default headers", "Net headers", "Net body", "Net headers highlighter", "Net body highlighter",
    "Net read timeout", "Net connect timeout", "Templates", "Websock host", "Websock port",
    "Websock notify disconnect", "Websock timeout", "Websock write-timeout", "websock send-request",
    "websock send-request highlighter", "Portscan address", "Portscan ports", "Portscan protocol",
    "Portscan connection timeout", "Portscan recieve timeout", "Portscan ping timeout", "Portscan max threads",
    "Portscan GStack", "Portscan Ping", "Portscan Discovery", "TCP port", "TCP max connection", "TCP listen queue",
    "TCP default action", "TCP timeout", "TCP map host", "TCP map port", "TCP send-request",
    "TCP send-request highlighter", "UDP port", "UDP buffer size", "UDP ip version", "UDP broadcast",
    "UDP map host", "UDP map port", "UDP send-request", "UDP send-request highlighter", "TCP client host",
    "TCP client port", "TCP client notify disconnect", "TCP client timeout", "TCP client read-timeout",
    "TCP client ip version", "TCP client send-request", "TCP client send-request highlighter", "UDP client host",
    "UDP client port", "UDP client default action", "UDP client buffer size", "UDP client ip version",
    "UDP client recieve timeout", "UDP client send-request", "UDP client send-request highlighter", "UPnP Ports",
    "UPnP Protocols", "UPnP Description"};

// Compares two projects by writing each into an empty INI and comparing the bytes. This covers
// whatever Write stores without naming the fields, and a new field joins the comparison as soon as
// Write handles it.
void ExpectSame(const TProjectData& a, const TProjectData& b)
{
    Tamb::TIniFile x;
    Tamb::TIniFile y;
    ProjectFile::Write(x, a);
    ProjectFile::Write(y, b);
    EXPECT_EQ(x.ToBytes(), y.ToBytes());
}

TEST(ProjectKeys, TheClassicKeysComeFirstInTheirOrderAndNamesAreUnique)
{
    const QStringList names = ProjectKeys::Names();
    // Strictly greater: newer keys exist, and they have to follow the classic ones instead of
    // standing between them.
    ASSERT_GT(names.size(), kClassicKeys.size());
    EXPECT_EQ(names.mid(0, kClassicKeys.size()), kClassicKeys);
    for (const QString& name : names) {
        // Keys are found without regard to case when a file is read, so two names that differ only
        // in case would hide each other. The anchors and the escaping make the filter match whole
        // names, and each name may then match only itself.
        EXPECT_EQ(names.filter(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(name)),
                                                  QRegularExpression::CaseInsensitiveOption))
                      .size(),
                  1)
            << name.toStdString();
    }
    Tamb::TIniFile ini;
    // Even a project of pure default values writes every key, in the order of Names() and under a
    // single section.
    ProjectFile::Write(ini, TProjectData{});
    EXPECT_EQ(ini.Sections(), QStringList{QStringLiteral("Last session")});
    EXPECT_EQ(ini.Keys(QStringLiteral("Last session")), names);
}

TEST(ProjectFile, OddValuesRoundTripAndASecondSaveGivesTheSameBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.ini"));
    const TProjectData odd = OddProject();
    QString error;
    ASSERT_TRUE(ProjectFile::Save(path, odd, &error)) << error.toStdString();
    // These bytes are the reference for both later saves.
    const QByteArray first = ReadFileBytes(path);
    // Characters outside the code page make the file UTF-8 with a mark.
    EXPECT_TRUE(first.startsWith("\xEF\xBB\xBF"));

    const TProjectRead read = ProjectFile::ReadFile(path);
    EXPECT_TRUE(read.DamagedKeys.isEmpty());
    EXPECT_TRUE(read.TemplatesError.isEmpty());
    EXPECT_EQ(read.Data.Http.Url, odd.Http.Url);
    EXPECT_EQ(read.Data.WebSocket.Host, odd.WebSocket.Host);
    EXPECT_EQ(read.Data.Http.Headers, odd.Http.Headers);
    EXPECT_EQ(read.Data.Http.Templates.size(), 2);
    EXPECT_EQ(read.Data.Http.Templates.value(QStringLiteral("na\"me\\ /\u20AC")).Texts,
              odd.Http.Templates.value(QStringLiteral("na\"me\\ /\u20AC")).Texts);
    // This field is stored under a key that speaks of the UDP client, so it is checked by itself.
    EXPECT_EQ(read.Data.UdpServer.DefaultAction, 3);
    ExpectSame(read.Data, odd);

    // The two saves take different ways: the first creates a file, the second merges into one that
    // already holds the same keys. Both have to give the first bytes again, so loading and saving
    // without an edit changes nothing on disk.
    const QString again = dir.filePath(QStringLiteral("again.ini"));
    ASSERT_TRUE(ProjectFile::Save(again, read.Data));
    EXPECT_EQ(ReadFileBytes(again), first);
    ASSERT_TRUE(ProjectFile::Save(path, read.Data));
    EXPECT_EQ(ReadFileBytes(path), first);
}

TEST(ProjectFile, AFileTheCodePageHoldsStaysAnsi)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ansi.ini"));
    TProjectData data;
    data.Http.Url = QStringLiteral("http://caf\u00E9.test/");
    ASSERT_TRUE(ProjectFile::Save(path, data));
    const QByteArray bytes = ReadFileBytes(path);
    // The only character outside ASCII is U+00E9, which the code page stores as the single byte
    // E9, so no mark is written and the file keeps its single-byte form.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("Net URL=http://caf\xE9.test/\r\n"));
}

TEST(ProjectFile, AHandWrittenAnsiProjectLoadsAsItsKeysSay)
{
    const QByteArray headers = QByteArray("Accept: */*\r\nX-Name: caf\xC3\xA9\r\n");
    const QByteArray templates = R"({"a":["http://x","post"],"b":[]})";
    // Runs the same file in both encodings. The expectations below are shared, so the mark may
    // change only how the bytes are decoded, not what the keys mean.
    for (const bool bom : {false, true}) {
        // Section and key names differ in case from the ones written by Save, and a comment, a
        // foreign section and a line without an equals sign stand between them. None of this may
        // stop the loading.
        QByteArray file = "; written by hand\r\n[Other]\r\nkeep=this\r\n\r\n[last SESSION]\r\n"
                          "net url=http://caf\xE9.test/ \r\n"
                          "Net method=256\r\n"
                          "Net enable cookie=0\r\n"
                          "Net enable cookie=1\r\n"
                          "Net headers="
                          + headers.toBase64()
                          + "\r\n"
                            "Net headers highlighter=synjsonsyn1\r\n"
                            "Net body highlighter=SynNoSuchSyn1\r\n"
                            "Net read timeout=0x10\r\n"
                            "Net connect timeout=12abc\r\n"
                            "Templates="
                          + templates.toBase64()
                          + "\r\n"
                            "stray line without equals\r\n"
                            "Websock port=99999999\r\n"
                            "Portscan protocol=7\r\n"
                            "TCP max connection=3\r\n"
                            "UDP client default action=4\r\n"
                            "UPnP Description=  spaced  \r\n";
        if (bom) {
            // Only the URL holds a raw E9 byte. The headers are UTF-8 inside base64 in both
            // rounds, so they need no conversion.
            file.replace("caf\xE9", "caf\xC3\xA9");
            file.prepend("\xEF\xBB\xBF");
        }
        const TProjectRead read = ProjectFile::ReadBytes(file);
        const TProjectData& p = read.Data;
        EXPECT_TRUE(read.DamagedKeys.isEmpty());
        // The space at the end of the line belongs to the value and is not trimmed.
        EXPECT_EQ(p.Http.Url, QStringLiteral("http://caf\u00E9.test/ "));
        // Only the low eight bits count: 256 is 0x100, which leaves 0, and that is Get.
        EXPECT_EQ(p.Http.Method, TWorkType::Get);
        EXPECT_FALSE(p.Http.Settings.AllowCookies) << "the first of two equal keys counts";
        EXPECT_EQ(p.Http.Headers, QString::fromUtf8(headers));
        // A known highlighter is matched without regard to case and comes back in its proper
        // spelling; an unknown one falls back to the general scheme.
        EXPECT_EQ(p.Http.HeaderScheme, QStringLiteral("SynJSONSyn1"));
        EXPECT_EQ(p.Http.BodyScheme, QStringLiteral("SynGeneralSyn1"));
        // Hexadecimal is understood, so 0x10 gives 16. A text that is no number as a whole gives
        // 0: "12abc" does not count as 12.
        EXPECT_EQ(p.Http.Settings.ReadTimeout, 16);
        EXPECT_EQ(p.Http.Settings.ConnectTimeout, 0);
        ASSERT_EQ(p.Http.Templates.keys(), (QStringList{"a", "b"}));
        EXPECT_TRUE(p.Http.Templates.value(QStringLiteral("b")).Texts.isEmpty());
        EXPECT_EQ(p.Http.Templates.value(QStringLiteral("a")).Texts, (QStringList{"http://x", "post"}));
        EXPECT_EQ(p.WebSocket.Port, 65535) << "clamped to the control's range";
        EXPECT_EQ(p.Scanner.protocol, 0) << "an index outside the list counts as missing";
        // The file holds none of the three timeouts, so these are the values for missing keys.
        EXPECT_EQ(p.Scanner.connectTimeout, 2000);
        EXPECT_EQ(p.Scanner.receiveTimeout, 3000);
        EXPECT_EQ(p.Scanner.pingTimeout, 100);
        // The file says 3, yet 15 is what the project gets.
        EXPECT_EQ(p.TcpServer.MaxConnections, 15);
        // The key is named "UDP client default action", but its value belongs to the UDP server.
        EXPECT_EQ(p.UdpServer.DefaultAction, 4);
        EXPECT_EQ(p.Upnp.description, QStringLiteral("  spaced  "));
        EXPECT_EQ(p.Upnp.protocol, 1) << "missing keeps the new project's value";
        EXPECT_EQ(p.WebSocket.Path, QStringLiteral("/"));
    }
}

// Editor texts are encoded and decoded without Qt's base64 routines (to
// spare a copy of megabytes); they must agree with Qt's strict ones exactly.
TEST(ProjectValues, Base64AgreesWithQtsStrictCodec)
{
    // The seed is fixed, and the standard fixes the output of this generator, so a failing round
    // comes again in the next run.
    std::mt19937 random(20261215);
    // Mixes base64 digits and padding with characters that strict decoding refuses, among them one
    // that fits Latin-1 and one that does not.
    const QString alphabet = QStringLiteral("AZaz09+/=?-_ \u00e9\u4e2dQw");
    for (int round = 0; round < 20000; ++round) {
        QString value;
        // Lengths from 0 to 12 include the empty text and every remainder of a division by four.
        const int length = static_cast<int>(random() % 13);
        for (int i = 0; i < length; ++i) {
            value += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        }
        const auto qt = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const std::optional<QByteArray> ours = ProjectValues::DecodeBase64(value);
        // Two demands are added to Qt's own verdict. The length has to be a multiple of four, and
        // the text has to be pure ASCII: U+00E9 is one byte in Latin-1 but two in UTF-8, so the
        // comparison fails for it.
        const bool qtAccepts = qt && value.size() % 4 == 0 && value.toLatin1() == value.toUtf8();
        ASSERT_EQ(ours.has_value(), qtAccepts) << value.toStdString();
        if (ours) {
            ASSERT_EQ(*ours, qt.decoded) << value.toStdString();
        }

        // Zero to nine bytes give base64 with no, one and two padding signs.
        QByteArray bytes(static_cast<qsizetype>(random() % 10), Qt::Uninitialized);
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        // Breaks are taken out because EncodeEditorText turns them into CR LF, which Qt's plain
        // encoding does not do. The raw bytes two lines below keep theirs, since DecodeBase64
        // converts nothing.
        const QString text = QString::fromLatin1(bytes).remove(u'\r').remove(u'\n');
        ASSERT_EQ(ProjectValues::EncodeEditorText(text), QString::fromLatin1(text.toUtf8().toBase64()));
        ASSERT_EQ(ProjectValues::DecodeBase64(QString::fromLatin1(bytes.toBase64())), bytes);
    }
}

TEST(ProjectValues, EditorTextsEncodedAndDecodedInSlicesMatchTheWholeText)
{
    // Line breaks, surrogate pairs and lone surrogates at and around the
    // places where the text is cut into slices.
    const QString pieces[] = {QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n"),
                              QStringLiteral("\n\r"), QStringLiteral("\U0001F600"), QString(QChar(0xD83D)),
                              QString(QChar(0xDE00)), QStringLiteral("\u00E9"), QStringLiteral("\u20AC")};
    // The sizes are places where a cut may fall; the test only needs the cuts to be at one of
    // them, not to know which.
    for (const qsizetype slice : {16 * 1024, 32 * 1024, 48 * 1024}) {
        // The offsets move the piece across the cut. With 16384 and -1 the text has 16383 letters,
        // so in CR LF the CR is character 16383 and the LF character 16384, one on each side.
        for (qsizetype offset = -3; offset <= 2; ++offset) {
            for (const QString& piece : pieces) {
                QString text(slice + offset, u'a');
                // The piece comes a second time at the very end, where a CR or a high surrogate
                // waits for a partner that never arrives. The lone CR in the middle grows to two
                // characters and shifts what follows.
                text += piece + QStringLiteral("b\rc") + piece;
                QString crlf = text;
                // The order matters: CR LF has to become one LF before the lone CRs are replaced,
                // or each pair would count as two breaks. "\n\r" does hold two breaks and ends as
                // two CR LF.
                crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
                const QByteArray utf8 = crlf.toUtf8();
                const QString encoded = ProjectValues::EncodeEditorText(text);
                // Compared inside ASSERT_TRUE, so a failure reports the length and the piece
                // instead of printing two texts of many thousand characters.
                ASSERT_TRUE(encoded == QString::fromLatin1(utf8.toBase64()))
                    << slice + offset << " " << piece.toStdU16String().size();
                // Read back with the line breaks it had, from text or from bytes.
                const QByteArray plain = text.toUtf8().toBase64();
                // Taken from the UTF-8 bytes and not from crlf itself, because a lone surrogate
                // does not survive the conversion to UTF-8. The encoded input still has its mixed
                // breaks, so decoding has to turn them into CR LF too.
                const QString expected = QString::fromUtf8(utf8);
                ASSERT_TRUE(ProjectValues::DecodeEditorText(QString::fromLatin1(plain)) == expected);
                ASSERT_TRUE(ProjectValues::DecodeEditorText(QByteArrayView(plain)) == expected);
            }
        }
    }
}

TEST(ProjectFile, MethodKeepsTheLowEightBits)
{
    // Loads a project that holds nothing but this one key and returns the method read from it.
    const auto method = [](const char* value) {
        return ProjectFile::ReadBytes(QByteArray("[Last session]\r\nNet method=") + value + "\r\n").Data.Http.Method;
    };
    EXPECT_EQ(method("2"), TWorkType::Post);
    // 258 is 0x102, and its low eight bits are 2, the same as Post.
    EXPECT_EQ(method("258"), TWorkType::Post);
    // The number is kept as it is, so the check goes through a cast and not through a named
    // method.
    EXPECT_EQ(static_cast<int>(method("9")), 9);
    EXPECT_EQ(method("x"), TWorkType::Get);
}

TEST(ProjectFile, DamagedValuesTakeTheirMissingValueAndLoadingGoesOn)
{
    // The base64 is correct here, but the bytes inside it are not UTF-8. Both layers have to hold
    // for a value to count as undamaged.
    const QByteArray badUtf8 = QByteArray("\xFF\xFE ok").toBase64();
    // The other three fail in the base64 itself. "QUJ!" has a proper length but a sign that is no
    // digit, and "YWJj" without its last character is three long, which is no multiple of four.
    const QByteArray file = "[Last session]\r\nNet headers=not base64!\r\nNet body=" + badUtf8
                            + "\r\nTemplates=QUJ!\r\nwebsock send-request=" + QByteArray("abc").toBase64().chopped(1)
                            + "\r\nUPnP Description=after\r\n";
    const TProjectRead read = ProjectFile::ReadBytes(file);
    // Every damaged key is named, in the order of the file, so one bad value does not hide the
    // next.
    EXPECT_EQ(read.DamagedKeys,
              (QStringList{"Net headers", "Net body", "Templates", "websock send-request"}));
    EXPECT_TRUE(read.Data.Http.Headers.isEmpty());
    EXPECT_TRUE(read.Data.Http.Body.isEmpty());
    EXPECT_TRUE(read.Data.Http.Templates.isEmpty());
    // This key stands after all the damaged ones, which shows that reading went on to the end.
    EXPECT_EQ(read.Data.Upnp.description, QStringLiteral("after"));
}

TEST(ProjectFile, AHugeValueLoadsAndOneCutMidBase64IsDamaged)
{
    const QByteArray text(10 * 1024 * 1024, 'x');
    const QByteArray encoded = text.toBase64();
    // 10485760 bytes make 3495254 groups of four characters, 13981016 in all, held by a single
    // line.
    ASSERT_GT(encoded.size(), 13 * 1000 * 1000);
    const TProjectRead huge = ProjectFile::ReadBytes("[Last session]\r\nNet body=" + encoded + "\r\n");
    EXPECT_EQ(huge.Data.Http.Body.size(), text.size());
    // 1001 leaves a remainder of 1 when divided by four, so this cannot be whole base64. The line
    // also ends without a break, as in a file that was cut off.
    const TProjectRead cut = ProjectFile::ReadBytes("[Last session]\r\nNet body=" + encoded.left(1001));
    EXPECT_EQ(cut.DamagedKeys, QStringList{"Net body"});
}

TEST(ProjectFile, TemplateErrorsKeepTheTemplatesBeforeThem)
{
    // One "Templates" value with the names expected from it and whether an error is reported.
    struct TCase {
        const char* json;
        QStringList names;
        bool error;
    };
    // Reading stops at the first template that is no list of strings: in the first two cases "b"
    // fails, "a" stays and "c" is not taken although it is correct. A top level that is an array,
    // or an empty value, gives no templates and no error, while text that is not JSON does report
    // one. A repeated name yields one template.
    const TCase cases[] = {
        {R"({"a":["1"],"b":"no array","c":["3"]})", {"a"}, true},
        {R"({"a":["1"],"b":["x",2],"c":["3"]})", {"a"}, true},
        {R"([1,2])", {}, false},
        {R"(not json)", {}, true},
        {R"({"a":["1"],"a":["2","3"]})", {"a"}, false},
        {"", {}, false},
    };
    for (const TCase& c : cases) {
        const TProjectRead read =
            ProjectFile::ReadBytes("[Last session]\r\nTemplates=" + QByteArray(c.json).toBase64() + "\r\n");
        EXPECT_EQ(read.Data.Http.Templates.keys(), c.names) << c.json;
        EXPECT_EQ(!read.TemplatesError.isEmpty(), c.error) << c.json;
        // The base64 is correct in every case, so broken JSON is reported through TemplatesError
        // and not as a damaged key.
        EXPECT_TRUE(read.DamagedKeys.isEmpty());
    }
}

TEST(ProjectFile, EditorTextsKeepTheirLinesWithOrWithoutAFinalBreak)
{
    // The last text mixes a lone LF and a lone CR; both come back as CR LF, or the split below
    // would find fewer lines.
    for (const char* text : {"one\r\ntwo\r\nthree", "one\r\ntwo\r\nthree\r\n", "one\ntwo\rthree"}) {
        const TProjectRead read = ProjectFile::ReadBytes("[Last session]\r\nNet body=" + QByteArray(text).toBase64() + "\r\n");
        // Skipping empty parts drops the one that a final break leaves, so the same three lines
        // are expected from all the texts.
        EXPECT_EQ(read.Data.Http.Body.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                  (QStringList{"one", "two", "three"}));
    }
}

TEST(ProjectFile, FilesThatAreNoIniTextAreRefused)
{
    QTemporaryDir dir;
    // One byte above the limit, the smallest size that has to be refused for its length.
    const QByteArray tooLarge(ProjectFile::kMaximumSize + 1, 'a');
    // Lengths are given where the text holds zero bytes, since a QByteArray made from the pointer
    // alone would end at the first one. In the second entry C3 opens a two-byte character but a CR
    // follows. The third has a UTF-16 mark and then five bytes, so its last unit is only half
    // there.
    const QList<QByteArray> refused = {
        QByteArray("[Last session]\r\nNet URL=a\0b\r\n", 28),
        QByteArray("\xEF\xBB\xBF[Last session]\r\nNet URL=\xC3\r\n"),
        QByteArray("\xFF\xFE[\0L\0", 7),
        tooLarge,
    };
    for (const QByteArray& bytes : refused) {
        EXPECT_THROW(ProjectFile::ReadBytes(bytes), EProjectRefused);
    }
    EXPECT_THROW(ProjectFile::ReadFile(dir.path()), EProjectRefused) << "a folder cannot be read";
    // A missing file is no error here, unlike a folder.
    EXPECT_NO_THROW(ProjectFile::ReadFile(dir.filePath(QStringLiteral("missing.ini"))));

    // A save never merges into such a file.
    const QString binary = dir.filePath(QStringLiteral("binary.ini"));
    ASSERT_TRUE(WriteFileBytes(binary, refused.first()));
    QString error;
    // Save has to read the old file to keep its foreign parts. When that fails, it reports an
    // error and leaves the bytes alone instead of writing a new file over them.
    EXPECT_FALSE(ProjectFile::Save(binary, TProjectData{}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFileBytes(binary), refused.first());
}

// What a save into `path` writes, the file read whole and written whole.
QByteArray SavedWhole(const QString& path, const TProjectData& data)
{
    // The reference for the merge test: the whole file is parsed in memory, the project is written
    // into it and the result is turned into bytes. It does not touch the file, so it can run just
    // before the save it is compared with.
    Tamb::TIniFile ini = ProjectFile::ParseIni(ReadFileBytes(path));
    ProjectFile::Write(ini, data);
    return ini.ToBytes();
}

TEST(ProjectFile, SavingIntoAFileGivesTheBytesOfTheWholeFileRewritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merge.ini"));
    // Larger than a piece the file is read in, with characters across its ends.
    const QByteArray longUtf8 = QByteArray(100, 'a') + QByteArray(300000, 'x').replace("xxxxx", "x\xE2\x82\xACx");
    // Each replacement swaps as many bytes as it puts in, so the length stays 300000. The Euro
    // sign in the UTF-8 text takes three bytes, hence five x for "x", the sign and "x".
    const QByteArray longAnsi = QByteArray(300000, 'y').replace("yyy", "y\xE9y");
    // An old value of 933336 characters that a save has to leave out of its result.
    const QByteArray base64 = QByteArray(700000, 'z').toBase64();
    // The first file has a project key in a foreign section, a second "Net body", a lone CR as a
    // break and no break at its end. The second repeats the project's section, the third has none
    // at all, and the last is UTF-16 with its low bytes first.
    const QByteArray files[] = {
        "; by hand\r\n[Mine]\r\nkeep=1\r\nNet body=not ours\r\n\r\n[last session]\r\nnet BODY=" + base64
            + "\r\nCustom=" + longAnsi + "\rNet body=second\nNet URL=old\r\n[Later]\r\nx=" + longAnsi,
        "\xEF\xBB\xBF[Last session]\nForeign=" + longUtf8 + "\nNet headers=" + base64 + "\n[Last session]\nNet URL=u",
        "[Other]\r\nx=1",
        QByteArray("\xFF\xFE[\0L\0a\0s\0t\0 \0s\0e\0s\0s\0i\0o\0n\0]\0\n\0k\0=\0\xE9\0", 36),
    };
    // This project fits the code page, so it can go into a single-byte file as it is. The other
    // one holds U+4E2D in plain values and makes such a file change its encoding during the save.
    TProjectData ansi;
    ansi.Http.Body = QString(200000, u'\u00E9') + QStringLiteral("\nlast\r");
    ansi.Http.Url = QStringLiteral("new");
    TProjectData wide = OddProject();
    wide.TcpClient.Send.Text = QString(150000, u'\u4E2D');
    for (const QByteArray& file : files) {
        for (const TProjectData& data : {ansi, wide}) {
            // The file is put back for each project because the save before has changed it.
            // SavedWhole has to run before Save, as both start from the same old bytes.
            ASSERT_TRUE(WriteFileBytes(path, file));
            const QByteArray expected = SavedWhole(path, data);
            QString error;
            ASSERT_TRUE(ProjectFile::Save(path, data, &error)) << error.toStdString();
            EXPECT_TRUE(ReadFileBytes(path) == expected) << file.left(30).toStdString();
            // Read back as a project, it is what was saved.
            EXPECT_TRUE(ProjectFile::ReadFile(path).Data.TcpClient.Send.Text == data.TcpClient.Send.Text);
        }
    }
    // What is not the project's stays, duplicates of its keys included.
    const QByteArray merged = ReadFileBytes(path);
    EXPECT_TRUE(merged.startsWith("\xFF\xFE")) << "a UTF-16 file stays one";
    ASSERT_TRUE(WriteFileBytes(path, files[0]));
    ASSERT_TRUE(ProjectFile::Save(path, ansi));
    const QByteArray saved = ReadFileBytes(path);
    // The value is replaced at its old place and the key keeps the spelling "net BODY". The "Net
    // body" in the foreign section is not touched.
    EXPECT_TRUE(
        saved.startsWith("; by hand\r\n[Mine]\r\nkeep=1\r\nNet body=not ours\r\n\r\n[last session]\r\nnet BODY="));
    // Only the first of two equal keys is written, as it is the one that counts in reading. The
    // lone CR after the custom value has become CR LF.
    EXPECT_TRUE(saved.contains("\r\nCustom=" + longAnsi + "\r\nNet body=second\r\nNet URL=new\r\n"));
    EXPECT_FALSE(saved.contains(base64));
    EXPECT_TRUE(saved.endsWith("[Later]\r\nx=" + longAnsi + "\r\n"));
}

TEST(ProjectFile, ASaveRefusesAFileWhoseTextBreaksAnywhere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.ini"));
    const QByteArray start = "\xEF\xBB\xBF[Last session]\r\nNet body=" + QByteArray(300000, 'x');
    // Each file is correct up to a point far inside or at its end, so a check of the first bytes
    // alone would accept it.
    const QByteArray bad[] = {
        start + "\xE2\x82",                       // cut off by the end
        start.left(262143) + "\xE2\x82(" + start.mid(262143), // broken where the first piece ends
        start + "\r\nNet URL=\xED\xA0\x80",      // a surrogate
        QByteArray("[Last session]\r\nNet body=") + QByteArray(300000, 'x') + QByteArray("\0", 1),
    };
    for (const QByteArray& file : bad) {
        ASSERT_TRUE(WriteFileBytes(path, file));
        QString error;
        EXPECT_FALSE(ProjectFile::Save(path, TProjectData{}, &error));
        EXPECT_EQ(error, QStringLiteral("The file is not a project: it does not hold INI text."));
        // The broken part may be found after much of the file has been read, and even then nothing
        // of it may have been replaced.
        EXPECT_EQ(ReadFileBytes(path), file);
        EXPECT_THROW(ProjectFile::ReadFile(path), EProjectRefused);
    }
    // The counterpart to the broken file above: a whole Euro sign lies across the same boundary,
    // with one byte before it and two after. It has to be accepted.
    const QByteArray good = start.left(262143) + "\xE2\x82\xAC" + start.mid(262143);
    ASSERT_TRUE(WriteFileBytes(path, good));
    EXPECT_TRUE(ProjectFile::Save(path, TProjectData{}));
}

TEST(ProjectFile, SavingKeepsOtherSectionsPermissionsAndLinks)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    ASSERT_TRUE(WriteFileBytes(real, "[Mine]\r\nkeep=1\r\n\r\n[Last session]\r\nCustom=x\r\nNet URL=old\r\n"));
    // Mode 0640 differs from what a new file commonly gets, so a save that replaces the file
    // without copying its mode is noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(real, link));
    TProjectData data;
    data.Http.Url = QStringLiteral("new");
    QString error;
    // Saving goes through the link. The new bytes have to arrive in the file it points to, and the
    // link has to stay a link.
    ASSERT_TRUE(ProjectFile::Save(link, data, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    const QByteArray bytes = ReadFileBytes(real);
    EXPECT_TRUE(bytes.startsWith("[Mine]\r\nkeep=1\r\n\r\n[Last session]\r\nCustom=x\r\nNet URL=new\r\n"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The two entries are real.ini and link.ini. Hidden and system entries are counted as well, so
    // a leftover with a leading dot cannot escape.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
        << "no temporary file left";
}

// A private mount namespace, so the test may mount a tiny or busy file
// system without touching the machine's.
bool PrivateMounts()
{
    // The order is needed: unshare first gives the process its own mount namespace, and only then
    // is the whole tree made private, so that later mounts do not spread back. If unshare is
    // refused, the second call is not made. The process stays in the new namespace afterwards.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

TEST(ProjectFile, AFullDiskOrAFailingRenameLeavesTheOldBytes)
{
    if (!PrivateMounts()) {
        GTEST_SKIP() << "mount namespaces are not allowed here";
    }
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    // From here on the folder shows the new file system, which holds 64 KiB in all.
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    const QString path = dir.filePath(QStringLiteral("full.ini"));
    TProjectData small;
    small.Http.Url = QStringLiteral("old");
    ASSERT_TRUE(ProjectFile::Save(path, small));
    const QByteArray old = ReadFileBytes(path);

    TProjectData large = small;
    // 307200 letters become 409600 characters of base64, far more than the file system can hold,
    // so the write fails midway.
    large.Http.Body = QString(300 * 1024, u'x');
    QString error;
    EXPECT_FALSE(ProjectFile::Save(path, large, &error));
    EXPECT_FALSE(error.isEmpty());
    // The old bytes can only survive if the new text does not go straight into the old file.
    EXPECT_EQ(ReadFileBytes(path), old);

    // The target is a mount point: the rename over it fails.
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    ASSERT_TRUE(WriteFileBytes(other, "[x]\r\n"));
    // Binding other.ini over the path makes it a mount point, and the kernel refuses to rename a
    // file onto one. The new text is small enough to be written, so only the last step of the save
    // fails.
    ASSERT_EQ(::mount(QFile::encodeName(other).constData(), QFile::encodeName(path).constData(), nullptr, MS_BIND,
                      nullptr),
              0);
    // The text from the full disk has to go, or the check below could pass on an old message.
    error.clear();
    EXPECT_FALSE(ProjectFile::Save(path, small, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("replace"))) << error.toStdString();
    ::umount(QFile::encodeName(path).constData());
    // Read after the unmount, since before it the path shows the bytes of other.ini.
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
    ::umount2(mountPoint.constData(), MNT_DETACH);
}

TEST(ProjectFile, AnIndependentReaderFindsTheFormat)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("check.ini"));
    const TProjectData odd = OddProject();
    ASSERT_TRUE(ProjectFile::Save(path, odd));
    QProcess reader;
    // The script's path comes from the build as a macro. The script shares no code with
    // ProjectFile, so a mistake made alike in Write and in the reader still shows.
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LARKSPAN_PROJECT_READER), path});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject result = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    EXPECT_EQ(result.value("problems").toArray(), QJsonArray());
    // Python's name for UTF-8 with a mark at the start.
    EXPECT_EQ(result.value("encoding").toString(), QStringLiteral("utf-8-sig"));
    // The order is checked through a list of its own, because a QJsonObject sorts its keys and
    // would lose the order of the file.
    QStringList keys;
    for (const QJsonValue& key : result.value("keys").toArray()) {
        keys.append(key.toString());
    }
    EXPECT_EQ(keys, ProjectKeys::Names());
    const QJsonObject values = result.value("values").toObject();
    EXPECT_EQ(values.value("Net URL").toString(), odd.Http.Url);
    EXPECT_EQ(values.value("Net method").toString(), QStringLiteral("8"));
    EXPECT_EQ(values.value("Net enable cookie").toString(), QStringLiteral("0"));
    EXPECT_EQ(values.value("websock send-request highlighter").toString(), QStringLiteral("SynPHPSyn1"));
    const QJsonObject texts = result.value("texts").toObject();
    EXPECT_EQ(texts.value("Net headers").toString(), odd.Http.Headers);
    // Only the break itself is in this text, so a reader or writer that trims values would return
    // nothing.
    EXPECT_EQ(texts.value("UDP client send-request").toString(), QStringLiteral("\r\n"));
    const QJsonObject templates = result.value("templates").toObject();
    ASSERT_EQ(templates.size(), 2);
    const QJsonArray named = templates.value(QStringLiteral("na\"me\\ /\u20AC")).toArray();
    ASSERT_EQ(named.size(), 6);
    // The map is sorted by name and "na" comes before "short", so first() is the template with six
    // texts that was just looked up.
    EXPECT_EQ(named.at(0).toString(), odd.Http.Templates.first().Texts.at(0));
    // The third text of the template and the headers were filled from the same value.
    EXPECT_EQ(named.at(2).toString(), odd.Http.Headers);
}

} // namespace
