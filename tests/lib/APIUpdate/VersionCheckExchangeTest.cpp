/*
 * Runs the update checker over real HTTPS against local servers that use certificates made for the
 * tests. The fixture gives each test its own service; the test asks it for an address, hands that
 * to a checker, loads, and compares either the parsed result or the error text. Fixture tests load
 * through LoadFrom, which turns a thrown EVersionCheck into a string, so that success and failure
 * are compared alike. The requests the service recorded are read after the load, to prove what was
 * or was not sent. The tests outside the fixture cover the certificate check and call Load
 * directly.
 */
#include "Tamb/APIUpdate/StandardVersionCheckerUpdateUrl.h"

#include "QStringPrinter.h"
#include "UpdatePeers.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <thread>

using namespace Tamb;
using LarkspanTest::TestCertificates;
using LarkspanTest::TOpenSslServer;
using LarkspanTest::TUpdateService;

namespace {

// Names the test CA as the one to trust; without it the handshake with the local service fails, as
// the last test here shows. The 30 seconds are far more than a local exchange needs, so a test
// that wants the time limit to strike has to shorten it.
THttpsOptions TrustTestCa()
{
    THttpsOptions options;
    options.CaFile = TestCertificates().CaFile;
    options.TotalTimeout = std::chrono::seconds(30);
    return options;
}

class VersionCheckExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test talks to a
        // service that is not running.
        ASSERT_FALSE(TestCertificates().CaFile.isEmpty()) << "openssl could not make the test certificates";
        ASSERT_TRUE(m_service.Started()) << "the update service did not start";
    }

    // Loads from `endpoint`; the error message, or empty on success.
    static QString LoadFrom(TStandardVersionCheckerUpdateUrl& checker)
    {
        // Only EVersionCheck becomes text. Another exception leaves the helper and fails the test,
        // or ends the process when the helper runs on a thread of its own.
        try {
            checker.Load(true);
            return {};
        } catch (const EVersionCheck& error) {
            return error.Message();
        }
    }

    TUpdateService m_service;
};

TEST_F(VersionCheckExchange, PostsTheExactBodyAsJsonAndReadsTheReply)
{
    const QString endpoint = m_service.ReplyUrl(
        R"({"result":true,"version":"1.5.0.1","updateurl":"https://127.0.0.1/installer.exe"})");
    TStandardVersionCheckerUpdateUrl checker(QStringLiteral("larkspan"), TVersion::Create(1, 5, 0, 0), endpoint,
                                             TrustTestCa());
    EXPECT_EQ(LoadFrom(checker), QString());
    EXPECT_EQ(checker.Status(), TVersionUpdateCheckState::Success);
    EXPECT_EQ(checker.ServerVersion().ToString(), QStringLiteral("1.5.0.1"));
    EXPECT_EQ(checker.UpdateUrl(), QStringLiteral("https://127.0.0.1/installer.exe"));
    ASSERT_NE(checker.ApiResponse(), nullptr);

    // The first load ran without an identifier and must send no "uuid". The second load uses the
    // same checker, which also shows that it can load again after a success.
    checker.GenerateUniqueIdentifier();
    EXPECT_EQ(LoadFrom(checker), QString());

    const QList<QJsonObject> requests = m_service.Requests();
    // Fatal, because the code below indexes entries 0 and 1 of this list.
    ASSERT_EQ(requests.size(), 2);
    for (const QJsonObject& request : requests) {
        EXPECT_EQ(request[QStringLiteral("method")].toString(), QStringLiteral("POST"));
        // All matching headers are collected, so a Content-Type sent twice gives a list of two and
        // fails the comparison. Header names are compared without case, as HTTP defines them.
        QStringList contentTypes;
        for (const QJsonValue& header : request[QStringLiteral("headers")].toArray()) {
            if (header[0].toString().compare(QStringLiteral("Content-Type"), Qt::CaseInsensitive) == 0) {
                contentTypes << header[1].toString();
            }
        }
        EXPECT_EQ(contentTypes, QStringList{QStringLiteral("application/json")});
    }
    // The service records the body as hex. Comparing the decoded bytes, not parsed JSON, fixes the
    // order of the keys and the absence of spaces as well.
    EXPECT_EQ(QByteArray::fromHex(requests[0][QStringLiteral("body")].toString().toLatin1()).toStdString(),
              R"({"mode":"getversion","app":"larkspan","client-version":"1.5.0.0"})");
    EXPECT_EQ(QByteArray::fromHex(requests[1][QStringLiteral("body")].toString().toLatin1()).toStdString(),
              QStringLiteral(R"({"mode":"getversion","app":"larkspan","client-version":"1.5.0.0","uuid":"%1"})")
                  .arg(checker.UniqueIdentifier)
                  .toStdString());
}

// One reply and what the checker must make of it. A null version sends the test down the failure
// path, so updateUrl is read for good replies only and error for refused ones only.
struct TReplyCase {
    const char* name;
    QByteArray reply;
    int status;
    const char* version; // null when the load fails
    const char* updateUrl;
    const char* error; // part of the message when it fails
};

// Deriving from the fixture gives each row a fresh service and the same start-up checks.
class VersionCheckReplies : public VersionCheckExchange, public ::testing::WithParamInterface<TReplyCase> {};

TEST_P(VersionCheckReplies, FollowTheReplyRules)
{
    const TReplyCase& c = GetParam();
    TStandardVersionCheckerUpdateUrl checker(QStringLiteral("larkspan"), TVersion::Create(1, 5, 0, 0),
                                             m_service.ReplyUrl(c.reply, c.status), TrustTestCa());
    const QString error = LoadFrom(checker);
    // Rows that succeed end at the return, because the checks after it use the error text, which
    // is null for them.
    if (c.version != nullptr) {
        EXPECT_EQ(error, QString());
        EXPECT_EQ(checker.ServerVersion().ToString(), QString::fromLatin1(c.version));
        EXPECT_EQ(checker.UpdateUrl(), QString::fromLatin1(c.updateUrl));
        return;
    }
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
    EXPECT_EQ(checker.Status(), TVersionUpdateCheckState::Error);
    // Nothing of a refused reply may remain. The HttpError row sends a well-formed version "9"
    // with status 503, and the version must still be empty.
    EXPECT_TRUE(checker.ServerVersion().IsEmpty());
    EXPECT_TRUE(checker.UpdateUrl().isEmpty());
}

// The brackets balance, so only the depth of 2000 arrays can make a parser refuse the text.
QByteArray DeepNesting()
{
    return QByteArray(2000, '[') + QByteArray(2000, ']');
}

INSTANTIATE_TEST_SUITE_P(
    Replies, VersionCheckReplies,
    ::testing::Values(
        TReplyCase{"Latest", R"({"result":true,"version":"1.5.0.0"})", 200, "1.5.0.0", "", nullptr},
        TReplyCase{"ShortVersionWithUrl", R"({"result":true,"version":"2","updateurl":"https://h/i"})", 200,
                   "2.0.0.0", "https://h/i", nullptr},
        TReplyCase{"CommaVersion", R"({"result":true,"version":"1,6"})", 200, "1.6.0.0", "", nullptr},
        TReplyCase{"Maintenance", R"({"result": false, "message": "maintenance"})", 200, nullptr, nullptr,
                   "maintenance"},
        TReplyCase{"FalseWithoutMessage", R"({"result":false})", 200, nullptr, nullptr, "without saying why"},
        TReplyCase{"ResultAsString", R"({"result":"true","version":"9"})", 200, nullptr, nullptr, "\"result\""},
        TReplyCase{"NoResult", R"({"version":"9"})", 200, nullptr, nullptr, "\"result\""},
        TReplyCase{"NotJson", "Service Unavailable", 200, nullptr, nullptr, "not JSON"},
        TReplyCase{"Array", R"([{"result":true,"version":"9"}])", 200, nullptr, nullptr, "not a JSON object"},
        TReplyCase{"BadVersion", R"({"result":true,"version":"1.x"})", 200, nullptr, nullptr, "\"1.x\""},
        TReplyCase{"SixPartVersion", R"({"result":true,"version":"1.2.3.4.5.6"})", 200, nullptr, nullptr,
                   "more than four parts"},
        TReplyCase{"FivePartVersion", R"({"result":true,"version":"1,5,0,0,1"})", 200, nullptr, nullptr,
                   "more than four parts"},
        TReplyCase{"VersionBeyond32Bits", R"({"result":true,"version":"4294967296"})", 200, nullptr, nullptr,
                   "\"4294967296\""},
        TReplyCase{"NoVersion", R"({"result":true})", 200, nullptr, nullptr, "no \"version\""},
        TReplyCase{"DeepNesting", DeepNesting(), 200, nullptr, nullptr, "not JSON"},
        TReplyCase{"HttpError", R"({"result":true,"version":"9"})", 503, nullptr, nullptr, "HTTP error 503"}),
    [](const auto& info) { return std::string(info.param.name); });

// 1048576 is 1024 * 1024. Looking for the number in the message keeps a failure of another kind,
// such as a timeout, from passing.
TEST_F(VersionCheckExchange, RefusesAReplyOverOneMegabyte)
{
    TStandardVersionCheckerUpdateUrl checker(QStringLiteral("larkspan"), m_service.Url(QStringLiteral("/big")),
                                             TrustTestCa());
    EXPECT_TRUE(LoadFrom(checker).contains(QStringLiteral("larger than 1048576 bytes")));
}

TEST_F(VersionCheckExchange, ASilentServerRunsIntoTheTimeLimit)
{
    THttpsOptions options = TrustTestCa();
    // Replaces the 30 seconds of TrustTestCa, so the test is over soon after two.
    options.TotalTimeout = std::chrono::seconds(2);
    TStandardVersionCheckerUpdateUrl checker(QStringLiteral("larkspan"), m_service.Url(QStringLiteral("/silent")),
                                             options);
    EXPECT_TRUE(LoadFrom(checker).contains(QStringLiteral("Timeout"), Qt::CaseInsensitive));
}

TEST_F(VersionCheckExchange, AbortEndsARunningCheckAndRefusesLaterOnes)
{
    TStandardVersionCheckerUpdateUrl checker(QStringLiteral("larkspan"), m_service.Url(QStringLiteral("/silent")),
                                             TrustTestCa());
    QString error;
    // Load blocks until the exchange ends, so it needs its own thread. Waiting for the request
    // first makes the abort hit a running exchange and not one that has yet to start.
    std::thread load([&] { error = LoadFrom(checker); });
    const bool arrived = m_service.WaitForRequests(1);
    checker.Abort();
    load.join();
    // Checked only after the join: leaving the test with the thread still joinable would end the
    // process. The join also makes it safe to read the error the thread wrote.
    EXPECT_TRUE(arrived);
    EXPECT_EQ(error, QStringLiteral("The request was cancelled."));
    // The abort stays in force for this checker: the later load fails with the same message, and
    // the count of one shows that it sent nothing.
    EXPECT_EQ(LoadFrom(checker), QStringLiteral("The request was cancelled."));
    EXPECT_EQ(m_service.Requests().size(), 1);
}

TEST_F(VersionCheckExchange, OnlyHttpsEndpointsAreAsked)
{
    // Plain http to the service's own port, another scheme, no scheme at all, and a null string.
    for (const QString& endpoint :
         {QStringLiteral("http://127.0.0.1:%1/reply").arg(m_service.Port()), QStringLiteral("ftp://127.0.0.1/"),
          QStringLiteral("127.0.0.1"), QString()}) {
        TStandardVersionCheckerUpdateUrl checker(QStringLiteral("larkspan"), endpoint, TrustTestCa());
        EXPECT_TRUE(LoadFrom(checker).startsWith(QStringLiteral("Only https addresses are accepted"))) << endpoint.toStdString();
    }
    EXPECT_TRUE(m_service.Requests().isEmpty());
}

TEST(VersionCheckTls, RefusesServersThatCannotProveWhoTheyAre)
{
    const auto& certs = TestCertificates();
    ASSERT_FALSE(certs.CaFile.isEmpty());
    struct TCase {
        const char* name;
        QString cert, key;
    };
    // The test CA is trusted in both cases, so naming a CA must not switch off the other checks on
    // the certificate.
    for (const TCase& c : {TCase{"self-signed", certs.SelfCert, certs.SelfKey},
                           TCase{"other host name", certs.OtherCert, certs.OtherKey}}) {
        TOpenSslServer server(c.cert, c.key);
        ASSERT_TRUE(server.Started()) << c.name;
        TStandardVersionCheckerUpdateUrl checker(QStringLiteral("larkspan"), server.Url(QStringLiteral("/")),
                                                 TrustTestCa());
        // A load that succeeds is the failure here and is reported with the name of the case.
        // Either word is accepted in the message, since its wording depends on the TLS library.
        try {
            checker.Load(true);
            ADD_FAILURE() << c.name << " was trusted";
        } catch (const EVersionCheck& error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("SSL"), Qt::CaseInsensitive)
                        || error.Message().contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
                << c.name << ": " << error.Message().toStdString();
        }
    }
}

// No options are passed, so the defaults decide whom to trust. The reply itself would be accepted,
// which leaves the certificate as the reason to fail. The empty request list shows that the
// connection ended before any request was sent.
TEST(VersionCheckTls, TheSystemCertificatesDoNotTrustTheTestCa)
{
    TUpdateService service;
    ASSERT_TRUE(service.Started());
    TStandardVersionCheckerUpdateUrl checker(QStringLiteral("larkspan"),
                                             service.ReplyUrl(R"({"result":true,"version":"9"})"));
    EXPECT_THROW(checker.Load(true), EVersionCheck);
    EXPECT_TRUE(service.Requests().isEmpty());
}

} // namespace
