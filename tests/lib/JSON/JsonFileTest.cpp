#include "Tamb/JSON/JSON.h"

#include "TestHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Tamb;

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

IJObject Sample()
{
    IJObject object = TJObject::CreateNew();
    object->Put("name", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
    object->Put("list", StringsToJArray({"a", "b"}));
    return object;
}

class JsonFile : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir m_dir;
};

TEST_F(JsonFile, CompactSaveWritesBomAndUtf8Text)
{
    const QString path = PathOf("compact.json");
    SaveToFile(Sample(), path);
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF") + Sample()->ToJSON().toUtf8());
    EXPECT_EQ(LoadFromFile(path)->ToJSON(), Sample()->ToJSON());
}

TEST_F(JsonFile, PrettySaveWritesTheFourSpaceIndentedForm)
{
    const QString path = PathOf("pretty.json");
    SaveToFile(Sample(), path, TJSaveFlag::PrettyPrint | TJSaveFlag::FlushFileToDisk);
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF") + Sample()->Format(4, 0).toUtf8());
    EXPECT_EQ(LoadFromFile(path)->ToJSON(), Sample()->ToJSON());
}

TEST_F(JsonFile, SaveReplacesAnExistingFile)
{
    const QString path = PathOf("replace.json");
    WriteBytes(path, QByteArray(4096, 'x'));
    SaveToFile(TJValue::CreateNew(1), path);
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF" "1"));
}

TEST_F(JsonFile, LoadHonoursTheByteOrderMark)
{
    const QString text = QString::fromUtf8("[\"\xc3\xa9\xe2\x82\xac\"]");
    const QString utf16Path = PathOf("utf16.json");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteBytes(utf16Path, utf16);
    EXPECT_EQ(JArrayToStrings(LoadFromFile(utf16Path)->AsArray()), QStringList(text.mid(2, 2)));

    const QString plainPath = PathOf("plain.json");
    WriteBytes(plainPath, text.toUtf8());
    EXPECT_EQ(JArrayToStrings(LoadFromFile(plainPath)->AsArray()), QStringList(text.mid(2, 2)));
}

TEST_F(JsonFile, FailuresRaiseWithTheFileName)
{
    const QString missing = PathOf("missing.json");
    EXPECT_TRUE(JsonErrorOf([&] { LoadFromFile(missing); }).startsWith("Cannot read file \"" + missing + "\": "));

    const QString unwritable = PathOf("no-such-folder/out.json");
    EXPECT_TRUE(JsonErrorOf([&] { SaveToFile(Sample(), unwritable); }).startsWith("Cannot write file \"" + unwritable + "\": "));
    EXPECT_FALSE(QFile::exists(unwritable));

    const QString broken = PathOf("broken.json");
    WriteBytes(broken, "{\"a\" 1}");
    EXPECT_EQ(JsonErrorOf([&] { LoadFromFile(broken); }), QStringLiteral("Expected \":\" after key at position 5"));
}

} // namespace
