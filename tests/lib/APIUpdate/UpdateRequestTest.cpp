/*
 * Checks the update request's JSON text and the life of a version checker, with no server
 * involved. The body cases compare whole texts, so member order and escaping count as much as the
 * values. The checker tests look at a newly built object, then drive Load and Clear through a
 * subclass whose loading step is a function set by the test. That function runs inside Load, which
 * lets a test observe the loading state, fail on purpose or call Clear at the wrong moment.
 */
#include "Tamb/APIUpdate/StandardVersionCheckerUpdateUrl.h"
#include "Tamb/APIUpdate/UpdateRequest.h"

#include "QStringPrinter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace Tamb;

namespace {

struct TBodyCase {
    const char* name;
    QString appId;
    TVersion version;
    QString uuid;
    QByteArray body;
};

class UpdateRequestBodyTest : public ::testing::TestWithParam<TBodyCase> {};

TEST_P(UpdateRequestBodyTest, WritesTheMembersInOrderAsAscii)
{
    const TBodyCase& c = GetParam();
    // Both sides become std::string, so a mismatch is printed as readable text.
    EXPECT_EQ(UpdateRequestBody(c.appId, c.version, c.uuid).toStdString(), c.body.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, UpdateRequestBodyTest,
    ::testing::Values(
        TBodyCase{"VersionOnly", QStringLiteral("larkspan"), TVersion::Create(1, 5, 0, 0), {},
                  R"({"mode":"getversion","app":"larkspan","client-version":"1.5.0.0"})"},
        TBodyCase{"NoVersion", QStringLiteral("larkspan"), TVersion::Empty(), {},
                  R"({"mode":"getversion","app":"larkspan"})"},
        TBodyCase{"VersionAndUuid", QStringLiteral("larkspan"), TVersion::Create(2, 0, 0, 7),
                  QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000F"),
                  R"({"mode":"getversion","app":"larkspan","client-version":"2.0.0.7","uuid":"0A1B2C3D-0000-4000-8000-00000000000F"})"},
        TBodyCase{"UuidWithoutVersion", QStringLiteral("x"), TVersion::Empty(), QStringLiteral("u"),
                  R"({"mode":"getversion","app":"x","uuid":"u"})"},
        // Below 32 and above 127 as \u escapes (UTF-16 units, so a pair for
        // characters beyond the first plane); quote and backslash escaped.
        TBodyCase{"Escapes", QString::fromUtf8("a\tb\x7f\"\\/\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"),
                  TVersion::Empty(), QString(QChar(0x1f)),
                  "{\"mode\":\"getversion\",\"app\":\"a\\u0009b\x7f\\\"\\\\/\\u00E9\\u4E2D\\uD83D\\uDE00\","
                  "\"uuid\":\"\\u001F\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateRequest, GenerateUniqueIdentifierGivesUpperCaseGroupedHex)
{
    TStandardVersionChecker checker(QStringLiteral("larkspan"), QStringLiteral("https://127.0.0.1:9/"));
    EXPECT_TRUE(checker.UniqueIdentifier.isEmpty());
    checker.GenerateUniqueIdentifier();
    const QString first = checker.UniqueIdentifier;
    // Anchored at both ends, so braces around the identifier or lower-case digits would fail.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    // A second call must replace the identifier, not keep the one already there.
    checker.GenerateUniqueIdentifier();
    EXPECT_NE(checker.UniqueIdentifier, first);
}

TEST(UpdateRequest, ConstructorsSetTheClientVersionOrLeaveItEmpty)
{
    const TStandardVersionChecker without(QStringLiteral("a"), QStringLiteral("https://e/"));
    EXPECT_TRUE(without.ClientVersion.IsEmpty());
    EXPECT_EQ(without.Endpoint, QStringLiteral("https://e/"));
    const TStandardVersionChecker with(QStringLiteral("a"), TVersion::Create(1, 2, 3, 4), QStringLiteral("https://e/"));
    EXPECT_EQ(with.ClientVersion.ToString(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(with.Status(), TVersionUpdateCheckState::None);
    // Before any load there is no response object, so callers must be ready for null.
    EXPECT_EQ(with.ApiResponse(), nullptr);
}

// A checker whose load is a given function.
class TScriptedChecker final : public TBaseVersionChecker {
public:
    // Gets the checker as its argument, so a test can set the version or call Clear from within
    // the load. It must be set before Load: calling an empty std::function throws
    // std::bad_function_call, which is not the EVersionCheck these tests handle.
    std::function<void(TScriptedChecker&)> Work;
    int Clears = 0;
    using TBaseVersionChecker::SetServerVersion;

protected:
    void DoLoad() override { Work(*this); }
    // Counts how often a clear really gets this far, then lets the base class do its own part.
    void DoClear() override
    {
        ++Clears;
        TBaseVersionChecker::DoClear();
    }
};

TEST(VersionCheckerState, LoadEndsInSuccessOrError)
{
    TScriptedChecker checker;
    checker.Work = [](TScriptedChecker& self) {
        EXPECT_TRUE(self.Loading());
        self.SetServerVersion(TVersion::Create(3, 0, 0, 0));
    };
    checker.Load();
    EXPECT_EQ(checker.Status(), TVersionUpdateCheckState::Success);
    EXPECT_TRUE(checker.Loaded());
    EXPECT_EQ(checker.ServerVersion().ToString(), QStringLiteral("3.0.0.0"));

    checker.Work = [](TScriptedChecker&) { throw EVersionCheck(QStringLiteral("down")); };
    // The failure replaces the earlier Success, so Loaded turns false although a version had been
    // found before.
    checker.Load(); // swallowed
    EXPECT_EQ(checker.Status(), TVersionUpdateCheckState::Error);
    EXPECT_FALSE(checker.Loaded());
    try {
        // With true the same failure reaches the caller, and the status must be Error all the
        // same.
        checker.Load(true);
        ADD_FAILURE() << "no error raised";
    } catch (const EVersionCheck& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("down"));
    }
    EXPECT_EQ(checker.Status(), TVersionUpdateCheckState::Error);
}

TEST(VersionCheckerState, ClearRefusesWhileLoadingAndResetsOtherwise)
{
    TScriptedChecker checker;
    QString refused;
    checker.Work = [&refused](TScriptedChecker& self) {
        // The refusal is caught inside the load, which then goes on to set its version.
        try {
            self.Clear();
        } catch (const EVersionCheck& error) {
            refused = error.Message();
        }
        self.SetServerVersion(TVersion::Create(1, 0, 0, 0));
    };
    checker.Load();
    EXPECT_EQ(refused, QStringLiteral("Cannot interrupt loading."));
    // Zero shows that the refusal came before DoClear, and also that Load does not call DoClear
    // itself.
    EXPECT_EQ(checker.Clears, 0);
    checker.Clear();
    EXPECT_EQ(checker.Clears, 1);
    EXPECT_EQ(checker.Status(), TVersionUpdateCheckState::None);
    EXPECT_TRUE(checker.ServerVersion().IsEmpty());
}

} // namespace
