/*
 * Tests the registry class that callers use, from reading a location string to renaming and
 * copying whole keys. A location is first split into a hive and a path; if it names no hive, the
 * default hive is used. The operations then run on the file-backed store in the fixture's
 * temporary folder. Errors are silenced at first, so failures appear as false, zero or empty
 * results, and the tests switch this off to see the exceptions. Tests that only parse names or
 * check settings do without the fixture.
 */
#include "TempRegistry.h"

#include "Tamb/Registry/WinRegistry.h"

#include <QDir>
#include <QFile>

namespace {

using Tamb::TKeyLocation;
using Tamb::TQuickReg;
using Tamb::TRegistryError;
using Tamb::TRegistryHive;
using Tamb::TWinRegistry;

// One row of the grammar table: the location as typed, whether a leading hive name is recognised,
// and the hive and path expected.
struct TLocationCase {
    const char* location;
    bool autoHive;
    TRegistryHive hive;
    const char* path;
};

// Derives straight from the parameter base because splitting a location is a static call that
// touches no store.
class KeyLocationGrammar : public ::testing::TestWithParam<TLocationCase> {};

TEST_P(KeyLocationGrammar, SplitsHiveAndPath)
{
    const TLocationCase& c = GetParam();
    // CurrentUser is the fallback here, so for rows expecting it the path tells the two cases
    // apart: a recognised hive name is removed, an unknown first segment stays.
    const TKeyLocation location =
        TWinRegistry::ResolveKeyLocation(QString::fromUtf8(c.location), TRegistryHive::CurrentUser, c.autoHive);
    EXPECT_EQ(location.Hive, c.hive) << c.location;
    EXPECT_EQ(location.Path, QString::fromUtf8(c.path)) << c.location;
}

constexpr auto CU = TRegistryHive::CurrentUser;
constexpr auto LM = TRegistryHive::LocalMachine;

// Hive names match in any case, but only as a whole segment, so HKLM2 is an ordinary key. The
// Computer prefix is dropped only in this exact spelling; in lower case it stays, and the HKLM
// behind it is no longer at the front to be recognised. With autoHive off even HKLM is just a key
// name. Paths gain one trailing backslash if they lack it: HKCR\x gives x\. A hive name alone
// gives an empty path, while an empty location gives a single backslash.
INSTANTIATE_TEST_SUITE_P(
    Locations, KeyLocationGrammar,
    ::testing::Values(
        TLocationCase{R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft)", true, LM, R"(SOFTWARE\Microsoft\)"},
        TLocationCase{R"(Computer\HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft)", true, LM, R"(SOFTWARE\Microsoft\)"},
        TLocationCase{R"(hklm\SOFTWARE\Microsoft\)", true, LM, R"(SOFTWARE\Microsoft\)"},
        TLocationCase{R"(Computer\hkey_machine\SOFTWARE)", true, LM, R"(SOFTWARE\)"},
        TLocationCase{R"(Unknown\SOFTWARE)", true, CU, R"(Unknown\SOFTWARE\)"},
        TLocationCase{R"(HKLM\SOFTWARE)", false, CU, R"(HKLM\SOFTWARE\)"},
        TLocationCase{R"(computer\HKLM\x)", true, CU, R"(computer\HKLM\x\)"},
        TLocationCase{R"(HKCR\x)", true, TRegistryHive::ClassesRoot, R"(x\)"},
        TLocationCase{R"(hkey_classes\x)", true, TRegistryHive::ClassesRoot, R"(x\)"},
        TLocationCase{R"(HKEY_USER\x)", true, CU, R"(x\)"},
        TLocationCase{R"(HKU\x)", true, TRegistryHive::Users, R"(x\)"},
        TLocationCase{R"(HKEY_USERS\x)", true, TRegistryHive::Users, R"(x\)"},
        TLocationCase{R"(HKCC\x)", true, TRegistryHive::CurrentConfig, R"(x\)"},
        TLocationCase{R"(HKEY_CONFIG\x)", true, TRegistryHive::CurrentConfig, R"(x\)"},
        TLocationCase{R"(HKPD\x)", true, TRegistryHive::PerformanceData, R"(x\)"},
        TLocationCase{R"(HKEY_DD\x)", true, TRegistryHive::DynData, R"(x\)"},
        TLocationCase{R"(HKEY_DYN_DATA)", true, TRegistryHive::DynData, ""},
        TLocationCase{R"(HKLM2\x)", true, CU, R"(HKLM2\x\)"},
        TLocationCase{"", true, CU, R"(\)"}));

TEST(HiveNames, StringToHiveIsExactAndFallsBack)
{
    EXPECT_EQ(TWinRegistry::StringToHive(QStringLiteral("HKEY_LOCAL_MACHINE")), LM);
    // The second argument is what comes back for an unknown name. It differs from the expected
    // hive here, so a fallback could not pass for a match.
    EXPECT_EQ(TWinRegistry::StringToHive(QStringLiteral("HKLM"), CU), LM);
    EXPECT_EQ(TWinRegistry::StringToHive(QStringLiteral("hklm"), CU), CU) << "case matters here";
    EXPECT_EQ(TWinRegistry::StringToHive(QStringLiteral("nonsense"), TRegistryHive::Users), TRegistryHive::Users);
    TRegistryHive hive = TRegistryHive::DynData;
    // The start of a hive name is not enough. The output is preset to DynData, so an unwanted
    // write to it would show.
    EXPECT_FALSE(TWinRegistry::StringToHiveEx(QStringLiteral("HKEY"), hive));
    EXPECT_EQ(hive, TRegistryHive::DynData) << "unknown names leave the output alone";
    EXPECT_TRUE(TWinRegistry::StringToHiveEx(QStringLiteral("HKEY_CURRENT_CONFIG"), hive));
    EXPECT_EQ(hive, TRegistryHive::CurrentConfig);
    EXPECT_EQ(TWinRegistry::HiveToString(TRegistryHive::ClassesRoot), QStringLiteral("HKEY_CLASSES_ROOT"));
    EXPECT_EQ(TWinRegistry::HiveToString(LM), QStringLiteral("HKEY_LOCAL_MACHINE"));
}

using WinRegistry = TempRegistry;

// The full spelling of the hive; tests compare it with shorter and differently cased forms of the
// same location.
const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan");

TEST_F(WinRegistry, LocationsInAnySpellingReachTheSameKey)
{
    TWinRegistry registry;
    ASSERT_TRUE(registry.CreateKey(kKey));
    ASSERT_TRUE(registry.WriteValue(kKey, QStringLiteral("InstallLocation"), "/opt/larkspan"));
    for (const QString& spelling :
         {QStringLiteral("Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan"),
          QStringLiteral("hklm\\software\\microsoft\\windows\\currentversion\\uninstall\\larkspan\\")}) {
        EXPECT_TRUE(registry.KeyExists(spelling)) << qPrintable(spelling);
        EXPECT_EQ(registry.GetStringValue(spelling, QStringLiteral("InstallLocation")), QStringLiteral("/opt/larkspan"));
        // Hive() reports the hive of the location just used, although the default hive is still
        // the current user's.
        EXPECT_EQ(registry.Hive(), LM);
    }
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan")));
    // One extra letter must not match: names are compared whole, not by their beginning.
    EXPECT_FALSE(registry.KeyExists(kKey + QStringLiteral("x")));
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("HKLM\\Missing\\Parent\\Key")));
}

TEST_F(WinRegistry, UnknownFirstSegmentIsUnderTheDefaultHive)
{
    TWinRegistry registry;
    ASSERT_TRUE(registry.CreateKey(QStringLiteral("Vendor\\Product")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("HKEY_CURRENT_USER\\Vendor\\Product")));
    // The same text now means a key in the local machine hive, where nothing was created. The
    // first key is still in the current user's hive.
    registry.SetDefaultHive(LM);
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("Vendor\\Product")));
}

TEST_F(WinRegistry, SilencedErrorsGiveDefaults)
{
    TWinRegistry registry;
    registry.CreateKey(kKey);
    registry.WriteValue(kKey, QStringLiteral("InstallLocation"), qint32(12)); // damaged: not a string
    // Existence does not depend on the type, so the value is found even though the string read
    // below gives nothing for it.
    EXPECT_TRUE(registry.GetValueExists(kKey, QStringLiteral("InstallLocation")));
    EXPECT_EQ(registry.GetStringValue(kKey, QStringLiteral("InstallLocation")), QString());
    EXPECT_FALSE(registry.GetValueExists(QStringLiteral("HKLM\\Missing"), QStringLiteral("x")));
    EXPECT_EQ(registry.GetStringValue(QStringLiteral("HKLM\\Missing"), QStringLiteral("x")), QString());
    EXPECT_EQ(registry.GetIntValue(QStringLiteral("HKLM\\Missing"), QStringLiteral("x")), 0);
    EXPECT_TRUE(registry.GetKeyNames(QStringLiteral("HKLM\\Missing")).isEmpty());
    // Writing does not create a missing key; callers have to call CreateKey first.
    EXPECT_FALSE(registry.WriteValue(QStringLiteral("HKLM\\Missing"), QStringLiteral("x"), "y"));

    // The same situations as above now throw. That includes GetValueExists on a missing key, which
    // reported a plain false while silenced.
    registry.SetSilenceErrors(false);
    EXPECT_THROW(registry.GetStringValue(kKey, QStringLiteral("InstallLocation")), TRegistryError);
    EXPECT_THROW(registry.GetValueExists(QStringLiteral("HKLM\\Missing"), QStringLiteral("x")), TRegistryError);
    EXPECT_THROW(registry.WriteValue(QStringLiteral("HKLM\\Missing"), QStringLiteral("x"), "y"), TRegistryError);
}

TEST_F(WinRegistry, DamagedStoreLooksEmptyWhileSilenced)
{
    // The registry folder is only created with the first hive file, so it has to be made before a
    // file can be placed in it.
    QDir().mkpath(RegistryFolder());
    QFile file(RegistryFolder() + QStringLiteral("/HKEY_CURRENT_USER.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    TWinRegistry registry;
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("HKCU\\A")));
    // While silenced, false from CreateKey can mean an existing key or a failure. Here it is the
    // unreadable file, as the exception below shows.
    EXPECT_FALSE(registry.CreateKey(QStringLiteral("HKCU\\A")));
    registry.SetSilenceErrors(false);
    EXPECT_THROW(registry.KeyExists(QStringLiteral("HKCU\\A")), TRegistryError);
}

TEST_F(WinRegistry, TypedValues)
{
    TWinRegistry registry;
    const QString key = QStringLiteral("HKCU\\Software\\Tamberlo");
    registry.CreateKey(key);
    EXPECT_TRUE(registry.WriteValue(key, QStringLiteral("s"), QStringLiteral("text")));
    EXPECT_TRUE(registry.WriteValue(key, QStringLiteral("i"), qint32(-7)));
    EXPECT_TRUE(registry.WriteValue(key, QStringLiteral("b"), true));
    // 1 << 40 does not fit into 32 bits, so a value cut down to an int on the way would come back
    // as 0.
    EXPECT_TRUE(registry.WriteInt64Value(key, QStringLiteral("q"), Q_INT64_C(1) << 40));
    EXPECT_TRUE(registry.WriteBinaryValue(key, QStringLiteral("bin"), QByteArray("ab")));
    EXPECT_EQ(registry.GetStringValue(key, QStringLiteral("s")), QStringLiteral("text"));
    EXPECT_EQ(registry.GetIntValue(key, QStringLiteral("i")), -7);
    EXPECT_TRUE(registry.GetBoolValue(key, QStringLiteral("b")));
    EXPECT_FALSE(registry.GetBoolValue(key, QStringLiteral("s"))) << "a string is no Boolean";
    EXPECT_EQ(registry.GetInt64Value(key, QStringLiteral("q")), Q_INT64_C(1) << 40);
    EXPECT_EQ(registry.GetBinaryValue(key, QStringLiteral("bin")), QByteArray("ab"));
    // The order is that of writing, not the alphabet.
    EXPECT_EQ(registry.GetValueNames(key), (QStringList{"s", "i", "b", "q", "bin"}));
    // Deletes with a capital S what was written as a small one. The last call below finds nothing
    // left and returns false.
    EXPECT_TRUE(registry.DeleteValue(key, QStringLiteral("S")));
    EXPECT_FALSE(registry.GetValueExists(key, QStringLiteral("s")));
    EXPECT_FALSE(registry.DeleteValue(key, QStringLiteral("s")));
}

TEST_F(WinRegistry, RenameMoveCopyAndClone)
{
    TWinRegistry registry;
    // Creates A as well as its child, so both the value and the subtree can be followed through
    // the steps below.
    registry.CreateKey(QStringLiteral("HKCU\\A\\Child"));
    registry.WriteValue(QStringLiteral("HKCU\\A"), QStringLiteral("v"), qint32(1));

    EXPECT_TRUE(registry.RenameKey(QStringLiteral("HKCU\\A"), QStringLiteral("B")));
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("HKCU\\A")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("HKCU\\B\\Child")));
    // Only the case changes. The new name already matches the key itself, so a simple check for an
    // existing target would wrongly refuse this.
    EXPECT_TRUE(registry.RenameKey(QStringLiteral("HKCU\\B"), QStringLiteral("b")));
    EXPECT_EQ(registry.GetKeyNames(QStringLiteral("HKCU")), QStringList{QStringLiteral("b")});
    // A new name is a single segment. With a backslash in it the rename would turn into a move to
    // another parent.
    EXPECT_FALSE(registry.RenameKey(QStringLiteral("HKCU\\b"), QStringLiteral("x\\y")));

    // The clone is placed beside the original, with " - Copy" added to its name.
    EXPECT_TRUE(registry.CloneKey(QStringLiteral("HKCU\\b")));
    EXPECT_EQ(registry.GetIntValue(QStringLiteral("HKCU\\b - Copy"), QStringLiteral("v")), 1);
    EXPECT_FALSE(registry.CloneKey(QStringLiteral("HKCU\\b"))) << "the copy exists already";
    // The clone already has this name, and a rename must not merge into or replace another key.
    EXPECT_FALSE(registry.RenameKey(QStringLiteral("HKCU\\b"), QStringLiteral("b - Copy")));

    // Source and target are in different hives and so in different files. The value and the child
    // key both have to arrive, and the original has to go.
    EXPECT_TRUE(registry.MoveKey(QStringLiteral("HKCU\\b"), QStringLiteral("HKLM\\Moved")));
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("HKCU\\b")));
    EXPECT_EQ(registry.GetIntValue(QStringLiteral("HKLM\\Moved"), QStringLiteral("v")), 1);
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("HKLM\\Moved\\Child")));

    EXPECT_TRUE(registry.CopyKey(QStringLiteral("HKLM\\Moved"), QStringLiteral("HKLM\\Copied")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("HKLM\\Moved\\Child")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("HKLM\\Copied\\Child")));
    // The target lies inside the key being moved. Deleting the source after such a move would take
    // the new copy with it.
    EXPECT_FALSE(registry.MoveKey(QStringLiteral("HKLM\\Moved"), QStringLiteral("HKLM\\Moved\\Child\\In")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("HKLM\\Moved"))) << "a failed move keeps the original";
}

// These static calls share no registry object in the test, so what one call writes must have
// reached the store for the next to find it.
TEST_F(WinRegistry, QuickRegWorksOnFreshInstances)
{
    EXPECT_TRUE(TQuickReg::CreateKey(QStringLiteral("HKCU\\Q")));
    EXPECT_TRUE(TQuickReg::KeyExists(QStringLiteral("HKEY_CURRENT_USER\\Q")));
    EXPECT_TRUE(TQuickReg::WriteValue(QStringLiteral("HKCU\\Q"), QStringLiteral("n"), "v"));
    EXPECT_TRUE(TQuickReg::ValueExists(QStringLiteral("HKCU\\Q"), QStringLiteral("n")));
    EXPECT_EQ(TQuickReg::GetStringValue(QStringLiteral("HKCU\\Q"), QStringLiteral("n")), QStringLiteral("v"));
    EXPECT_TRUE(TQuickReg::DeleteKey(QStringLiteral("HKCU\\Q")));
    EXPECT_FALSE(TQuickReg::KeyExists(QStringLiteral("HKCU\\Q")));
}

// Checks the settings of a new object, which other tests here rely on: hive names are recognised,
// errors are silenced and the default hive is the current user's.
TEST(WinRegistryModes, StartUnloadedAndResetToSixtyFourBit)
{
    TWinRegistry registry;
    EXPECT_FALSE(registry.WinModeLoaded());
    EXPECT_EQ(registry.RegistryMode(), Tamb::TRegistryMode::Unloaded);
    EXPECT_TRUE(registry.AutoHive());
    EXPECT_TRUE(registry.SilenceErrors());
    EXPECT_EQ(registry.DefaultHive(), CU);
    // The mode stays Unloaded until something sets it. Resetting does not return to that state but
    // picks the 64-bit view, which then counts as loaded.
    registry.ResetRegistryMode();
    EXPECT_EQ(registry.RegistryMode(), Tamb::TRegistryMode::Windows64);
    EXPECT_TRUE(registry.WinModeLoaded());
}

} // namespace
