/*
 * Exercises the file-backed registry store, in which each hive is one JSON file inside a folder
 * that an environment variable can redirect. The fixture points that variable at a temporary
 * folder, so every test starts with no hive files. Tests write through one store object and check
 * the result through the same object, a fresh one or the file itself. Names are matched without
 * regard to case but keep their first spelling, and a damaged file leads to an error instead of a
 * new empty hive.
 */
#include "TempRegistry.h"

#include "platform/KnownFolders.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>

namespace {

using Platform::TRegistryError;
using Platform::TRegistryHive;
using Platform::TRegistryStore;
using Platform::TRegistryValue;

using RegistryStore = TempRegistry;

TEST_F(RegistryStore, ValuesOfEveryTypeSurviveARoundTrip)
{
    TRegistryStore writer(TRegistryHive::CurrentUser);
    EXPECT_TRUE(writer.CreateKey(QStringLiteral("Software\\Tamberlo\\Larkspan")));
    // The values sit where a text format could lose data. 9007199254740993 is 2^53 + 1, the first
    // whole number a double cannot hold, so a plain JSON number read as a double would come back
    // as ...992. The blob starts with a zero byte, hence the explicit length of 3. The empty name
    // stands for the key's default value.
    const QList<std::pair<QString, TRegistryValue>> values = {
        {QStringLiteral("Text"), TRegistryValue::String(QStringLiteral("ünïcode \"quoted\"\n"))},
        {QStringLiteral("Count"), TRegistryValue::Integer(-42)},
        {QStringLiteral("Big"), TRegistryValue::Int64(Q_INT64_C(9007199254740993))},
        {QStringLiteral("Blob"), TRegistryValue::Binary(QByteArray("\0\xff\x10", 3))},
        {QString(), TRegistryValue::String(QStringLiteral("default value"))},
    };
    for (const auto& [name, value] : values) {
        writer.WriteValue(QStringLiteral("Software\\Tamberlo\\Larkspan"), name, value);
    }
    const TRegistryStore reader(TRegistryHive::CurrentUser); // a fresh object reads the file again
    for (const auto& [name, value] : values) {
        // Key and value names are looked up in another case, and the key with a trailing
        // backslash, and must still match what was written.
        const auto read = reader.ReadValue(QStringLiteral("SOFTWARE\\tamberlo\\LARKSPAN\\"), name.toUpper());
        ASSERT_TRUE(read.has_value()) << qPrintable(name);
        EXPECT_TRUE(*read == value) << qPrintable(name);
    }
    // Names come back in the order they were written and in their original spelling, not sorted or
    // folded.
    EXPECT_EQ(reader.ValueNames(QStringLiteral("Software\\Tamberlo\\Larkspan")),
              (QStringList{"Text", "Count", "Big", "Blob", ""}));
    EXPECT_EQ(reader.KeyNames(QStringLiteral("Software")), QStringList{QStringLiteral("Tamberlo")});
}

TEST_F(RegistryStore, OverwritingKeepsOneValueWithTheFirstSpelling)
{
    TRegistryStore store(TRegistryHive::CurrentUser);
    store.CreateKey(QStringLiteral("K"));
    store.WriteValue(QStringLiteral("K"), QStringLiteral("Name"), TRegistryValue::String(QStringLiteral("a")));
    // Both key and value name differ in case from the first write. The value is replaced, type
    // included, instead of a second one being added.
    store.WriteValue(QStringLiteral("k"), QStringLiteral("NAME"), TRegistryValue::Integer(5));
    EXPECT_EQ(store.ValueNames(QStringLiteral("K")), QStringList{QStringLiteral("Name")});
    EXPECT_TRUE(*store.ReadValue(QStringLiteral("K"), QStringLiteral("name")) == TRegistryValue::Integer(5));
    EXPECT_FALSE(store.CreateKey(QStringLiteral("k"))) << "existing key reported as created";
}

TEST_F(RegistryStore, MissingKeysAndValues)
{
    TRegistryStore store(TRegistryHive::CurrentUser);
    EXPECT_FALSE(store.KeyExists(QStringLiteral("Nowhere")));
    EXPECT_FALSE(store.ReadValue(QStringLiteral("Nowhere"), QStringLiteral("x")).has_value());
    // Listing or writing under a missing key throws, whereas reading or deleting there only
    // reports that nothing was found. A write never creates its key on the way.
    EXPECT_THROW(store.KeyNames(QStringLiteral("Nowhere")), TRegistryError);
    EXPECT_THROW(store.WriteValue(QStringLiteral("Nowhere"), QStringLiteral("x"), TRegistryValue::Integer(1)),
                 TRegistryError);
    EXPECT_FALSE(store.DeleteKey(QStringLiteral("Nowhere")));
    EXPECT_FALSE(store.DeleteValue(QStringLiteral("Nowhere"), QStringLiteral("x")));
    store.CreateKey(QStringLiteral("Here"));
    EXPECT_FALSE(store.ReadValue(QStringLiteral("Here"), QStringLiteral("x")).has_value());
    EXPECT_TRUE(store.KeyExists(QString())) << "the hive's root always exists";
    // A lone backslash has no name in it and so means the root, which cannot be deleted.
    EXPECT_THROW(store.DeleteKey(QStringLiteral("\\")), TRegistryError);
}

TEST_F(RegistryStore, DeleteKeyTakesEverythingBelowIt)
{
    TRegistryStore store(TRegistryHive::LocalMachine);
    // CreateKey also creates the missing parents, so A and A\B exist after this one call.
    store.CreateKey(QStringLiteral("A\\B\\C"));
    store.CreateKey(QStringLiteral("A\\Other"));
    store.WriteValue(QStringLiteral("A\\B\\C"), QStringLiteral("v"), TRegistryValue::Integer(1));
    // The key goes together with its child C and C's value; the sibling A\Other must survive.
    EXPECT_TRUE(store.DeleteKey(QStringLiteral("a\\b")));
    EXPECT_FALSE(store.KeyExists(QStringLiteral("A\\B\\C")));
    EXPECT_FALSE(store.KeyExists(QStringLiteral("A\\B")));
    EXPECT_TRUE(store.KeyExists(QStringLiteral("A\\Other")));
}

TEST_F(RegistryStore, HivesAreSeparateFilesInTheRootFolder)
{
    TRegistryStore user(TRegistryHive::CurrentUser);
    TRegistryStore machine(TRegistryHive::LocalMachine);
    user.CreateKey(QStringLiteral("OnlyUser"));
    // This lookup also shows that a hive without a file reads as empty, which the file check
    // further down relies on.
    EXPECT_FALSE(machine.KeyExists(QStringLiteral("OnlyUser")));
    EXPECT_EQ(user.FilePath(), RegistryFolder() + QStringLiteral("/HKEY_CURRENT_USER.json"));
    EXPECT_EQ(machine.FilePath(), RegistryFolder() + QStringLiteral("/HKEY_LOCAL_MACHINE.json"));
    EXPECT_TRUE(QFile::exists(user.FilePath()));
    EXPECT_FALSE(QFile::exists(machine.FilePath())) << "reading must not create a hive file";
    EXPECT_EQ(QFile(user.FilePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions()) << "the user's hive is private";
}

TEST_F(RegistryStore, DefaultLocationsWithoutOverride)
{
    // Leaving the variable unset is fine here because TearDown puts the earlier value back. The
    // test only computes folder paths and never opens a store, so the real locations are not
    // touched.
    qunsetenv("TAMBERLO_REGISTRY_ROOT");
    EXPECT_EQ(Platform::RegistryHiveFolder(TRegistryHive::CurrentUser),
              Platform::KnownFolderPath(Platform::TKnownFolder::RoamingAppData) + QStringLiteral("/tamberlo-registry"));
    EXPECT_EQ(Platform::RegistryHiveFolder(TRegistryHive::LocalMachine), QStringLiteral("/var/lib/tamberlo-registry"));
    // ClassesRoot shares the machine-wide folder; only the current user's hive lives under the
    // user's own data.
    EXPECT_EQ(Platform::RegistryHiveFolder(TRegistryHive::ClassesRoot), QStringLiteral("/var/lib/tamberlo-registry"));
    // The override is used as it stands, and it is read on each call instead of being remembered
    // from the first.
    qputenv("TAMBERLO_REGISTRY_ROOT", "/elsewhere/reg");
    EXPECT_EQ(Platform::RegistryHiveFolder(TRegistryHive::LocalMachine), QStringLiteral("/elsewhere/reg"));
}

TEST_F(RegistryStore, KeyNamesNeverBecomeFilePaths)
{
    TRegistryStore store(TRegistryHive::CurrentUser);
    // Only the backslash separates keys. This path has six levels: three named .., then
    // etc/passwd, a single dot and a/b, with the forward slashes being part of the names.
    const QString tricky = QStringLiteral("..\\..\\..\\etc/passwd\\.\\a/b");
    store.CreateKey(tricky);
    store.WriteValue(tricky, QStringLiteral("../x"), TRegistryValue::String(QStringLiteral("y")));
    EXPECT_TRUE(store.KeyExists(tricky));
    // The dots are plain names, not steps upwards, so the second .. has the third as its only
    // child.
    EXPECT_EQ(store.KeyNames(QStringLiteral("..\\..")), QStringList{QStringLiteral("..")});
    const QStringList files = QDir(RegistryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(files, QStringList{QStringLiteral("HKEY_CURRENT_USER.json")});
    // Had a key name been used as a path, a stray file or folder would appear next to the registry
    // folder.
    EXPECT_EQ(QDir(Scratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("registry")});
}

TEST_F(RegistryStore, DamagedFileIsReportedAndNeverOverwritten)
{
    QDir().mkpath(RegistryFolder());
    const QString file = RegistryFolder() + QStringLiteral("/HKEY_CURRENT_USER.json");
    // Each text fails at a later stage than the one before: it does not parse, it has the wrong
    // format name, an integer value carries a string, and a child key is a number instead of an
    // object.
    const QList<QByteArray> damaged = {
        "{ not json",
        R"({"format":"something else","version":1,"root":{"name":""}})",
        R"({"format":"tamberlo-registry","version":1,"root":{"name":"","values":[{"name":"v","type":"integer","data":"7"}]}})",
        R"({"format":"tamberlo-registry","version":1,"root":{"name":"","keys":[5]}})",
    };
    for (const QByteArray& content : damaged) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        out.close();
        // A new store for each round, so that nothing read from the previous content can answer
        // for this one.
        TRegistryStore store(TRegistryHive::CurrentUser);
        EXPECT_THROW(store.KeyExists(QStringLiteral("A")), TRegistryError) << content.constData();
        EXPECT_THROW(store.CreateKey(QStringLiteral("A")), TRegistryError) << content.constData();
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The bytes must be unchanged after the failed CreateKey. Treating a damaged file as empty
        // would have replaced the user's data with a nearly empty hive.
        EXPECT_EQ(in.readAll(), content);
    }
}

TEST_F(RegistryStore, CopyKeyCopiesTheTreeAndRefusesItsOwnInside)
{
    TRegistryStore store(TRegistryHive::CurrentUser);
    store.CreateKey(QStringLiteral("Src\\Sub"));
    store.WriteValue(QStringLiteral("Src"), QStringLiteral("a"), TRegistryValue::Integer(1));
    store.WriteValue(QStringLiteral("Src\\Sub"), QStringLiteral("b"), TRegistryValue::String(QStringLiteral("x")));
    // The target's parent Dst does not exist beforehand; copying creates it.
    store.CopyKey(QStringLiteral("Src"), QStringLiteral("Dst\\Deep"));
    EXPECT_TRUE(*store.ReadValue(QStringLiteral("Dst\\Deep"), QStringLiteral("a")) == TRegistryValue::Integer(1));
    EXPECT_TRUE(*store.ReadValue(QStringLiteral("Dst\\Deep\\Sub"), QStringLiteral("b")) ==
                TRegistryValue::String(QStringLiteral("x")));
    EXPECT_TRUE(store.KeyExists(QStringLiteral("Src\\Sub"))) << "the source stays";
    // The target lies inside the source once case is ignored. Such a copy would keep meeting its
    // own output, so it is refused.
    EXPECT_THROW(store.CopyKey(QStringLiteral("Src"), QStringLiteral("src\\Sub\\Inner")), TRegistryError);
    EXPECT_THROW(store.CopyKey(QStringLiteral("Missing"), QStringLiteral("Elsewhere")), TRegistryError);
}

TEST_F(RegistryStore, OverlyDeepPathsAreRefusedWithoutDamage)
{
    TRegistryStore store(TRegistryHive::CurrentUser);
    store.CreateKey(QStringLiteral("Keep"));
    // A thousand levels are too many while the 150 below are accepted, so the limit lies somewhere
    // between. The refused call must leave the existing key readable.
    EXPECT_THROW(store.CreateKey(QStringLiteral("x\\").repeated(1000)), TRegistryError);
    EXPECT_TRUE(store.KeyExists(QStringLiteral("Keep")));
    EXPECT_TRUE(store.CreateKey(QStringLiteral("y\\").repeated(150)));
    EXPECT_TRUE(store.KeyExists(QStringLiteral("y\\").repeated(150)));
}

} // namespace
