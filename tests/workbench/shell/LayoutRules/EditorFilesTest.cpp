/*
 * Checks how the editor's text files are decoded, written and read back, using byte arrays and
 * files in temporary folders. Text is written as UTF-8 with a byte order mark, while bytes that
 * are not UTF-8 take a second path whose flag must travel from the read to the write. Failures
 * come back as an empty optional or false, together with an error text.
 */
#include "shell/EditorFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Larkspan::EditorFiles;

namespace {

// Holds letters outside ASCII, a symbol and a line break, so a wrong encoding or byte order
// changes the text.
const QString kText = QString::fromUtf8("Grüße ✓\nline two");

// Copies two bytes per code unit as they lie in memory, which is the wanted order on a
// little-endian host.
QByteArray Utf16Le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Builds the bytes by shifting, so the result does not depend on the host. The letter G, 0x0047,
// becomes 00 47.
QByteArray Utf16Be(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() >> 8));
        out.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return out;
}

} // namespace

TEST(EditorFiles, ByteOrderMarkPicksTheEncoding)
{
    struct TCase {
        const char* what;
        QByteArray bytes;
    };
    // All four must give the same text, which also proves that the mark itself is dropped.
    const TCase cases[] = {
        {"utf-8 with mark", QByteArray("\xEF\xBB\xBF") + kText.toUtf8()},
        {"utf-8 without mark", kText.toUtf8()},
        {"utf-16le", QByteArray("\xFF\xFE", 2) + Utf16Le(kText)},
        {"utf-16be", QByteArray("\xFE\xFF", 2) + Utf16Be(kText)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DecodeText(c.bytes), kText) << c.what;
    EXPECT_EQ(DecodeText(QByteArray()), QString());
}

TEST(EditorFiles, WritesUtf8WithMarkAndReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.txt");
    QString error;
    ASSERT_TRUE(WriteTextFile(path, kText, &error)) << error.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + kText.toUtf8());

    const std::optional<QString> back = ReadTextFile(path, &error);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, kText);
}

TEST(EditorFiles, FailuresAreReported)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(ReadTextFile(dir.filePath("missing.txt"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());

    // Cleared so that the message of the first failure cannot satisfy the second check.
    error.clear();
    EXPECT_FALSE(WriteTextFile(dir.filePath("no/such/folder/out.txt"), kText, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Bytes that are not UTF-8 are read as Windows-1252, said so, and written back
// as they were while the text is unchanged.
TEST(EditorFiles, BytesThatAreNotUtf8SurviveOpenAndSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first literal is split before the "e", which would otherwise be read as another hex
    // digit of the escape. The second case mixes a valid UTF-8 pair with broken ones: a single bad
    // sequence makes the whole file count as not UTF-8.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"latin-1", QByteArray("Gr\xFC\xDF" "e caf\xE9\r\n")},
        {"invalid utf-8", QByteArray("ok \xC3\xA9 then \xC3( and \x81\x8D\x90 \xFF")},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(c.bytes);
        in.close();

        bool readAsAnsi = false;
        QString error;
        const std::optional<QString> text = ReadTextFile(path, &error, &readAsAnsi);
        ASSERT_TRUE(text.has_value()) << error.toStdString();
        EXPECT_TRUE(readAsAnsi) << c.what;
        EXPECT_FALSE(text->contains(QChar(0xFFFD))) << c.what;

        // Passing the flag on keeps the original bytes; by default the writer produces UTF-8 with
        // a mark.
        ASSERT_TRUE(WriteTextFile(path, *text, &error, readAsAnsi)) << error.toStdString();
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll(), c.bytes) << c.what;
    }
    // Starts as true, so the check below proves that DecodeText clears it for valid UTF-8.
    bool readAsAnsi = true;
    EXPECT_EQ(DecodeText(kText.toUtf8(), &readAsAnsi), kText);
    EXPECT_FALSE(readAsAnsi);
}
