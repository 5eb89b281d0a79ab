#include "Tamb/Internet/HttpsClient.h"

#include <QFile>
#include <QUrl>

#include "platform/CurlLibrary.h"

#include <memory>

namespace Tamb {
namespace {

using Platform::Curl;

struct TCurlCleanup {
    void operator()(CURL* curl) const { Curl().easy_cleanup(curl); }
};
struct TListCleanup {
    void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};

QString CurlMessage(CURLcode code, const char* detail)
{
    QString message = QString::fromUtf8(Curl().easy_strerror(code));
    const QString more = QString::fromUtf8(detail).trimmed();
    if (!more.isEmpty()) {
        message += QStringLiteral(": ") + more;
    }
    return message;
}

} // namespace

void RequireHttps(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0
        || parsed.host().isEmpty()) {
        throw EHttpsError(QStringLiteral("Only https addresses are accepted: \"%1\"").arg(url));
    }
}

struct THttpsClient::TTransfer {
    QString Url;
    const QByteArray* PostBody = nullptr;
    QByteArray ContentType;
    TSink Sink;
    TProgress Progress;
    std::atomic<bool>* Aborted = nullptr;
    CURL* Handle = nullptr;
    bool BodyStarted = false;
    bool Stopped = false;

    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        auto& transfer = *static_cast<TTransfer*>(self);
        const size_t bytes = size * count;
        if (!transfer.BodyStarted && !transfer.Aborted->load()) {
            // The announced length is known before the first byte is kept, so
            // a receiver can refuse a body it has no room for.
            transfer.BodyStarted = true;
            curl_off_t total = -1;
            Curl().easy_getinfo(transfer.Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            if (transfer.Progress && !transfer.Progress(0, total > 0 ? total : 0)) {
                transfer.Stopped = true;
                return 0;
            }
        }
        if (transfer.Aborted->load() || !transfer.Sink(data, static_cast<qsizetype>(bytes))) {
            transfer.Stopped = !transfer.Aborted->load();
            return 0; // makes curl end the transfer
        }
        return bytes;
    }

    static int Info(void* self, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
    {
        auto& transfer = *static_cast<TTransfer*>(self);
        if (transfer.Aborted->load()) {
            return 1;
        }
        if (transfer.Progress && !transfer.Progress(done, total)) {
            transfer.Stopped = true;
            return 1;
        }
        return 0;
    }
};

THttpsClient::THttpsClient(THttpsOptions options) : m_options(std::move(options))
{
}

THttpsClient::~THttpsClient() = default;

QByteArray THttpsClient::Post(const QString& url, const QByteArray& contentType, const QByteArray& body,
                              qint64 maxReply)
{
    QByteArray reply;
    bool tooLarge = false;
    TTransfer transfer;
    transfer.Url = url;
    transfer.PostBody = &body;
    transfer.ContentType = contentType;
    transfer.Sink = [&](const char* data, qsizetype size) {
        if (reply.size() + size > maxReply) {
            tooLarge = true;
            return false;
        }
        reply.append(data, size);
        return true;
    };
    const TResult result = Perform(transfer);
    if (tooLarge) {
        throw EHttpsError(QStringLiteral("The reply is larger than %1 bytes.").arg(maxReply));
    }
    if (result.Status < 200 || result.Status > 299) {
        throw EHttpsError(QStringLiteral("HTTP error %1").arg(result.Status));
    }
    return reply;
}

THttpsClient::TResult THttpsClient::Get(const QString& url, const TSink& sink, const TProgress& progress,
                                        bool& stopped)
{
    TTransfer transfer;
    transfer.Url = url;
    transfer.Sink = sink;
    transfer.Progress = progress;
    const TResult result = Perform(transfer);
    stopped = transfer.Stopped;
    return result;
}

THttpsClient::TResult THttpsClient::Perform(TTransfer& transfer)
{
    RequireHttps(transfer.Url);
    if (m_aborted.load()) {
        throw EHttpsError(QStringLiteral("The request was cancelled."));
    }
    transfer.Aborted = &m_aborted;

    QString notLoaded;
    if (Platform::LoadCurl(&notLoaded) == nullptr) {
        throw EHttpsError(notLoaded);
    }
    std::unique_ptr<CURL, TCurlCleanup> curl(Curl().easy_init());
    if (!curl) {
        throw EHttpsError(QStringLiteral("Could not set up the HTTPS client."));
    }
    CURL* const c = curl.get();
    transfer.Handle = c;
    char detail[CURL_ERROR_SIZE] = {};
    const QByteArray url = QUrl(transfer.Url, QUrl::StrictMode).toEncoded();
    const QByteArray caFile = QFile::encodeName(m_options.CaFile);
    std::unique_ptr<curl_slist, TListCleanup> headers;

    Curl().easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    Curl().easy_setopt(c, CURLOPT_URL, url.constData());
    Curl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Nothing but https, for the first request and for every redirect.
    Curl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    Curl().easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    Curl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, m_options.FollowRedirects ? 1L : 0L);
    Curl().easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    Curl().easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    Curl().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        Curl().easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
        Curl().easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    Curl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_options.ConnectTimeout.count()));
    Curl().easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(m_options.TotalTimeout.count()));
    Curl().easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_options.StallTimeout.count()));
    // Large reads: fewer calls per megabyte when an installer streams in.
    Curl().easy_setopt(c, CURLOPT_BUFFERSIZE, 512L * 1024);
    Curl().easy_setopt(c, CURLOPT_WRITEFUNCTION, &TTransfer::Write);
    Curl().easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    Curl().easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TTransfer::Info);
    Curl().easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    if (transfer.PostBody != nullptr) {
        curl_slist* list = Curl().slist_append(nullptr, ("Content-Type: " + transfer.ContentType).constData());
        // The body goes with the headers; no "100-continue" round trip.
        list = Curl().slist_append(list, "Expect:");
        headers.reset(list);
        Curl().easy_setopt(c, CURLOPT_HTTPHEADER, list);
        Curl().easy_setopt(c, CURLOPT_POST, 1L);
        Curl().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.PostBody->size()));
        Curl().easy_setopt(c, CURLOPT_POSTFIELDS, transfer.PostBody->constData());
    }

    const CURLcode code = Curl().easy_perform(c);
    if (m_aborted.load()) {
        throw EHttpsError(QStringLiteral("The request was cancelled."));
    }
    const bool stoppedHere = transfer.Stopped && (code == CURLE_WRITE_ERROR || code == CURLE_ABORTED_BY_CALLBACK);
    if (code != CURLE_OK && !stoppedHere) {
        throw EHttpsError(CurlMessage(code, detail));
    }
    TResult result;
    Curl().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.Status);
    curl_off_t announced = -1;
    Curl().easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    result.Announced = announced;
    curl_off_t received = 0;
    Curl().easy_getinfo(c, CURLINFO_SIZE_DOWNLOAD_T, &received);
    result.Received = received;
    return result;
}

} // namespace Tamb
