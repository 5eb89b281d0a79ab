#include "platform/GatewayHttp.h"

#include "platform/CurlLibrary.h"

#include <algorithm>
#include <memory>

namespace Platform {
namespace {

constexpr int kPollMilliseconds = 100;

struct TExchange {
    qint64 maxBytes = 0;
    qint64 headerBytes = 0;
    QByteArray body;
    bool tooLarge = false;

    static size_t Body(char* data, size_t size, size_t count, void* self)
    {
        auto& exchange = *static_cast<TExchange*>(self);
        const size_t bytes = size * count;
        if (exchange.body.size() + static_cast<qint64>(bytes) > exchange.maxBytes) {
            exchange.tooLarge = true;
            return 0; // ends the transfer
        }
        exchange.body.append(data, static_cast<qsizetype>(bytes));
        return bytes;
    }

    // Endless header lines count against the same cap as the body.
    static size_t Header(char*, size_t size, size_t count, void* self)
    {
        auto& exchange = *static_cast<TExchange*>(self);
        const size_t bytes = size * count;
        exchange.headerBytes += static_cast<qint64>(bytes);
        if (exchange.headerBytes > exchange.maxBytes) {
            exchange.tooLarge = true;
            return 0;
        }
        return bytes;
    }
};

struct TEasyCleanup {
    void operator()(CURL* curl) const { Curl().easy_cleanup(curl); }
};
struct TMultiCleanup {
    void operator()(CURLM* multi) const { Curl().multi_cleanup(multi); }
};
struct TListCleanup {
    void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};

TGatewayReply Failed(TGatewayFailure failure, const QString& error)
{
    TGatewayReply reply;
    reply.failure = failure;
    reply.error = error;
    return reply;
}

} // namespace

QString FailureText(const TGatewayReply& reply)
{
    switch (reply.failure) {
    case TGatewayFailure::TimedOut:
        return QStringLiteral("timed out");
    case TGatewayFailure::TooLarge:
        return QStringLiteral("answer too large");
    case TGatewayFailure::Cancelled:
        return QStringLiteral("cancelled");
    case TGatewayFailure::Unreachable:
        return reply.error;
    case TGatewayFailure::None:
        break;
    }
    return {};
}

TGatewayReply GatewayRequest(const QByteArray& url, const QByteArray& soapAction, const QByteArray& body,
                             const TGatewayLimits& limits, const std::atomic<bool>& cancelled)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limits.deadline;

    QString notLoaded;
    if (LoadCurl(&notLoaded) == nullptr) {
        return Failed(TGatewayFailure::Unreachable, notLoaded);
    }
    const TCurlApi& curl = Curl();
    std::unique_ptr<CURL, TEasyCleanup> easy(curl.easy_init());
    std::unique_ptr<CURLM, TMultiCleanup> multi(curl.multi_init());
    if (!easy || !multi) {
        return Failed(TGatewayFailure::Unreachable, QStringLiteral("could not set up the HTTP client"));
    }
    CURL* const c = easy.get();
    char detail[CURL_ERROR_SIZE] = {};
    TExchange exchange;
    exchange.maxBytes = limits.maxBytes;
    std::unique_ptr<curl_slist, TListCleanup> headers;

    curl.easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl.easy_setopt(c, CURLOPT_URL, url.constData());
    curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // A device on the local network is asked directly, never through a proxy
    // named by the environment.
    curl.easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl.easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, &TExchange::Body);
    curl.easy_setopt(c, CURLOPT_WRITEDATA, &exchange);
    curl.easy_setopt(c, CURLOPT_HEADERFUNCTION, &TExchange::Header);
    curl.easy_setopt(c, CURLOPT_HEADERDATA, &exchange);
    if (!soapAction.isEmpty()) {
        curl_slist* list = curl.slist_append(nullptr, "Content-Type: text/xml; charset=\"utf-8\"");
        list = curl.slist_append(list, "SOAPAction: \"" + soapAction + '"');
        list = curl.slist_append(list, "Expect:");
        headers.reset(list);
        curl.easy_setopt(c, CURLOPT_HTTPHEADER, list);
        curl.easy_setopt(c, CURLOPT_POST, 1L);
        curl.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl.easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    }

    curl.multi_add_handle(multi.get(), c);
    TGatewayFailure stopped = TGatewayFailure::None;
    int running = 1;
    while (running > 0) {
        if (curl.multi_perform(multi.get(), &running) != CURLM_OK) {
            break;
        }
        if (running == 0) {
            break;
        }
        if (cancelled.load()) {
            stopped = TGatewayFailure::Cancelled;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            stopped = TGatewayFailure::TimedOut;
            break;
        }
        curl.multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::min<qint64>(left.count(), kPollMilliseconds)),
                        nullptr);
    }
    CURLcode code = CURLE_OK;
    bool finished = false;
    int queued = 0;
    while (CURLMsg* message = curl.multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == c) {
            code = message->data.result;
            finished = true;
        }
    }
    curl.multi_remove_handle(multi.get(), c);

    if (exchange.tooLarge || (finished && code == CURLE_FILESIZE_EXCEEDED)) {
        return Failed(TGatewayFailure::TooLarge, QStringLiteral("answer too large"));
    }
    if (stopped != TGatewayFailure::None) {
        return Failed(stopped, {});
    }
    if (!finished) {
        return Failed(TGatewayFailure::Unreachable, QStringLiteral("the HTTP client stopped"));
    }
    if (code != CURLE_OK) {
        QString message = QString::fromUtf8(curl.easy_strerror(code));
        const QString more = QString::fromUtf8(detail).trimmed();
        if (!more.isEmpty()) {
            message += QStringLiteral(": ") + more;
        }
        return Failed(code == CURLE_OPERATION_TIMEDOUT ? TGatewayFailure::TimedOut : TGatewayFailure::Unreachable,
                      message);
    }
    TGatewayReply reply;
    curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    char* local = nullptr;
    if (curl.easy_getinfo(c, CURLINFO_LOCAL_IP, &local) == CURLE_OK && local != nullptr) {
        reply.localAddress = QByteArray(local);
    }
    reply.body = std::move(exchange.body);
    return reply;
}

} // namespace Platform
