/*
 * Asks an update service for the newest version and turns transport, JSON and version errors into
 * one exception type, EVersionCheck. A load first forgets the last result and posts the body built
 * by UpdateRequestBody. The reply then passes three steps that each throw on failure: it must be a
 * JSON object, its "result" must be true, and its "version" must be readable. The server version
 * is set last, so a failed load leaves it cleared, while a refused reply can still be read through
 * ApiResponse.
 */
#include "Tamb/APIUpdate/StandardVersionChecker.h"

#include "Tamb/APIUpdate/UpdateRequest.h"
#include "Tamb/JSON/JsonParser.h"

#include <QUuid>

namespace Tamb {
namespace {

IJObject ParseReply(const QByteArray& reply)
{
    IJValue value;
    try {
        value = ParseJson(QString::fromUtf8(reply));
    } catch (const EJsonException& error) {
        throw EVersionCheck(QStringLiteral("The reply is not JSON: ") + error.Message());
    }
    // A JSON array, number or text parses well but has no fields to look up.
    if (!value || !value->IsObject()) {
        throw EVersionCheck(QStringLiteral("The reply is not a JSON object."));
    }
    return value->AsObject();
}

// Returns only when "result" is true. When it is false the service's own "message" becomes the
// error text, with a fixed text if that is missing or not a string.
void CheckResult(const TJObject& reply)
{
    IJValue result;
    if (!reply.KeyExists(QStringLiteral("result"), result) || !result->IsBoolean()) {
        throw EVersionCheck(QStringLiteral("The reply has no \"result\" true or false."));
    }
    if (result->AsBoolean()) {
        return;
    }
    IJValue message;
    if (reply.KeyExists(QStringLiteral("message"), message) && message->IsString()) {
        throw EVersionCheck(message->AsString());
    }
    throw EVersionCheck(QStringLiteral("The update service refused the request without saying why."));
}

TVersion ReadVersion(const TJObject& reply)
{
    IJValue version;
    if (!reply.KeyExists(QStringLiteral("version"), version) || !version->IsString()) {
        throw EVersionCheck(QStringLiteral("The reply has no \"version\"."));
    }
    // A longer version would be read as its first four parts, so a service
    // naming 1.5.0.0.1 would seem to offer what is installed.
    if (TVersion::PartCount(version->AsString()) > 4) {
        throw EVersionCheck(QStringLiteral("The reply's version \"%1\" has more than four parts.")
                                .arg(version->AsString()));
    }
    try {
        return TVersion::Create(version->AsString());
    } catch (const TConvertError& error) {
        throw EVersionCheck(QStringLiteral("The reply's version \"%1\" is not valid: %2")
                                .arg(version->AsString(), error.Message()));
    }
}

} // namespace

// An empty client version makes the request leave "client-version" out.
TStandardVersionChecker::TStandardVersionChecker(const QString& AppId, const QString& Endpoint, THttpsOptions options)
    : TStandardVersionChecker(AppId, TVersion::Empty(), Endpoint, std::move(options))
{
}

TStandardVersionChecker::TStandardVersionChecker(const QString& AppId, const TVersion& ClientVersion,
                                                 const QString& Endpoint, THttpsOptions options)
    : TBaseVersionCheckerHTTP(std::move(options)), AppId(AppId), ClientVersion(ClientVersion), Endpoint(Endpoint)
{
}

TStandardVersionChecker::~TStandardVersionChecker() = default;

void TStandardVersionChecker::GenerateUniqueIdentifier()
{
    UniqueIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void TStandardVersionChecker::DoClear()
{
    TBaseVersionCheckerHTTP::DoClear();
    m_apiResponse.reset();
}

void TStandardVersionChecker::DoLoad()
{
    // Called by its qualified name, so a subclass's DoClear does not run here; a subclass has to
    // clear its own fields in its DoLoad.
    TStandardVersionChecker::DoClear();
    QByteArray reply;
    try {
        reply = Client().Post(Endpoint, QByteArrayLiteral("application/json"),
                              UpdateRequestBody(AppId, ClientVersion, UniqueIdentifier), kMaxReply);
    } catch (const EHttpsError& error) {
        throw EVersionCheck(error.Message());
    }
    m_apiResponse = ParseReply(reply);
    CheckResult(*m_apiResponse);
    SetServerVersion(ReadVersion(*m_apiResponse));
}

} // namespace Tamb
