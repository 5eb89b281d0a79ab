#include "http/HttpClient.h"

#include "platform/CurlLibrary.h"
#include "platform/HugePages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>

namespace Larkspan {

namespace {

using Platform::Curl;

using TClock = std::chrono::steady_clock;

// A body grows as its bytes arrive: a length the server claims reserves at
// most this much ahead of them.
constexpr qsizetype kFirstBlock = qsizetype(1) * 1024 * 1024;

// Collects one transfer's raw header blocks and body.
struct TTransfer {
    QByteArray* response = nullptr;
    qint64 maxBytes = 0;
    int maxMB = 0;
    // The Content-Length of the current answer; -1 when it named none.
    qint64 announced = -1;
    // Why the callbacks stopped the transfer; empty while they did not.
    QString failure;
    QByteArray sentBlock;
    QByteArray statusLine;
    QByteArray receivedHeaders;
    TClock::time_point lastActivity = TClock::now();
};

// Room for `needed` bytes: all the server announced at once (address space
// only: pages come as the body fills them), else at least double what is
// there (so a large body is not copied over and over); never beyond the limit.
void Grow(TTransfer& transfer, qsizetype needed)
{
    QByteArray& body = *transfer.response;
    if (body.capacity() >= needed) {
        return;
    }
    if (transfer.announced >= needed) {
        try {
            body.reserve(static_cast<qsizetype>(std::min(transfer.announced, transfer.maxBytes)));
        } catch (const std::bad_alloc&) {
            // No room for the whole claim: grow with what actually comes.
            transfer.announced = -1;
        }
    }
    if (transfer.announced >= needed) {
        // A block that never moves again fills on huge pages: page by page,
        // filling a large body costs more than receiving it. (A block that
        // still grows is left alone: moving huge pages made the system copy
        // them, twice the body at the peak.)
        Platform::PreferHugePages(body.data() + body.size(), static_cast<size_t>(body.capacity() - body.size()));
        return;
    }
    const qint64 target = std::max<qint64>({needed, 2 * qint64(body.size()), kFirstBlock});
    body.reserve(static_cast<qsizetype>(std::min(target, transfer.maxBytes)));
}

QString OutOfMemoryMessage(const TTransfer& transfer)
{
    return QStringLiteral("Not enough memory to keep the response (%1 MB arrived).")
        .arg(transfer.response->size() / (1024 * 1024));
}

// Returning less than it was given stops the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    transfer->lastActivity = TClock::now();
    try {
        const qint64 room = transfer->maxBytes - transfer->response->size();
        if (static_cast<qint64>(bytes) > room) {
            // What fits stays: the part that arrived is still shown.
            Grow(*transfer, static_cast<qsizetype>(transfer->maxBytes));
            transfer->response->append(data, static_cast<qsizetype>(room));
            transfer->failure = QStringLiteral("Response larger than %1 MB").arg(transfer->maxMB);
            return 0;
        }
        Grow(*transfer, transfer->response->size() + static_cast<qsizetype>(bytes));
        transfer->response->append(data, static_cast<qsizetype>(bytes));
    } catch (const std::bad_alloc&) {
        transfer->failure = OutOfMemoryMessage(*transfer);
        return 0;
    }
    return bytes;
}

QByteArray WithoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

qint64 ContentLength(const QByteArray& line)
{
    if (!line.toLower().startsWith("content-length:")) {
        return -1;
    }
    bool number = false;
    const qint64 length = line.mid(15).trimmed().toLongLong(&number);
    return number && length >= 0 ? length : -1;
}

// Every received header line, status lines included; a new status line
// (interim answer, redirect) starts a new block.
size_t ReadHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    transfer->lastActivity = TClock::now();
    try {
        const QByteArray bare = WithoutLineEnd(QByteArray(data, static_cast<qsizetype>(bytes)));
        if (bare.startsWith("HTTP/")) {
            transfer->statusLine = bare;
            transfer->receivedHeaders.clear();
            transfer->announced = -1;
        } else if (!bare.isEmpty()) {
            transfer->receivedHeaders += bare + "\r\n";
            if (const qint64 length = ContentLength(bare); length >= 0) {
                transfer->announced = length;
            }
        }
    } catch (const std::bad_alloc&) {
        transfer->failure = OutOfMemoryMessage(*transfer);
        return 0;
    }
    return bytes;
}

// The request header block exactly as written; the last one wins after redirects.
int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type == CURLINFO_HEADER_OUT) {
        auto* transfer = static_cast<TTransfer*>(user);
        transfer->sentBlock = QByteArray(data, static_cast<qsizetype>(size));
    }
    return 0;
}

// The header lines of a request block, without the request line and the
// blank line that ends the block.
QByteArray HeaderLinesOf(const QByteArray& block)
{
    QByteArray lines;
    const QList<QByteArray> parts = block.split('\n');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray line = WithoutLineEnd(parts[i]);
        if (!line.isEmpty()) {
            lines += line + "\r\n";
        }
    }
    return lines;
}

double Milliseconds(CURL* easy, CURLINFO info)
{
    curl_off_t micro = 0;
    if (Curl().easy_getinfo(easy, info, &micro) != CURLE_OK || micro <= 0) {
        return -1;
    }
    return static_cast<double>(micro) / 1000.0;
}

QString TlsVerificationMessage(const QString& detail)
{
    return detail
           + QStringLiteral(". The server's certificate could not be verified; for a test server with a "
                            "self-signed certificate check \"Ignore TLS certificate errors\" in Settings.");
}

} // namespace

// The handles are made by the first request, so that a client costs nothing
// (libcurl is not even loaded) until it is used.
struct THttpClient::TState {
    std::atomic<CURLM*> multi = nullptr;
    CURL* easy = nullptr;

    // The worker's thread: the handles, made once.
    bool Ready(QString& error)
    {
        if (easy != nullptr) {
            return true;
        }
        if (Platform::LoadCurl(&error) == nullptr) {
            return false;
        }
        easy = Curl().easy_init();
        CURLM* made = Curl().multi_init();
        if (easy == nullptr || made == nullptr) {
            if (easy != nullptr) {
                Curl().easy_cleanup(easy);
                easy = nullptr;
            }
            if (made != nullptr) {
                Curl().multi_cleanup(made);
            }
            error = QStringLiteral("The HTTP client could not be created.");
            return false;
        }
        multi.store(made);
        return true;
    }
};

THttpClient::THttpClient()
    : m_state(std::make_unique<TState>())
{
}

THttpClient::~THttpClient()
{
    if (m_state->easy != nullptr) {
        Curl().easy_cleanup(m_state->easy);
        Curl().multi_cleanup(m_state->multi.load());
    }
}

void THttpClient::Cancel()
{
    m_cancel = true;
    // Before the first request there is nothing to wake: that request sees
    // the flag once its handles exist.
    if (CURLM* multi = m_state->multi.load()) {
        Curl().multi_wakeup(multi);
    }
}

void THttpClient::ResetCancel()
{
    m_cancel = false;
}

QString THttpClient::CancelMessage()
{
    return QStringLiteral("The connection was closed: request canceled.");
}

THttpExchange THttpClient::Perform(TWorkType work, const QByteArray& url, const QList<QByteArray>& headers,
                                   const QByteArray& body, const THttpClientSettings& settings,
                                   QByteArray& response)
{
    THttpExchange exchange;
    if (!m_state->Ready(exchange.Error)) {
        return exchange;
    }
    CURL* easy = m_state->easy;
    CURLM* multi = m_state->multi.load();
    // Keeps open connections and the cookies; everything else starts afresh.
    Curl().easy_reset(easy);

    TTransfer transfer;
    transfer.response = &response;
    transfer.maxMB = std::max(1, settings.MaxResponseMB);
    transfer.maxBytes = qint64(transfer.maxMB) * 1024 * 1024;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_slist* headerList = nullptr;
    for (const QByteArray& header : headers) {
        headerList = Curl().slist_append(headerList, header.constData());
    }

    Curl().easy_setopt(easy, CURLOPT_URL, url.constData());
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeaderLine);
    Curl().easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    Curl().easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Debug);
    Curl().easy_setopt(easy, CURLOPT_DEBUGDATA, &transfer);
    Curl().easy_setopt(easy, CURLOPT_VERBOSE, 1L);

    Curl().easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, settings.IgnoreTlsErrors ? 0L : 1L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, settings.IgnoreTlsErrors ? 0L : 2L);

    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, settings.HandleRedirects ? 1L : 0L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 15L);
    if (settings.EnableCompressor) {
        Curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    }
    if (settings.AllowCookies) {
        Curl().easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    } else {
        Curl().easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    }
    if (settings.ConnectTimeout > 0) {
        Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.ConnectTimeout));
    }

    switch (work) {
    case TWorkType::Get:
        Curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        break;
    case TWorkType::Head:
        Curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
        break;
    case TWorkType::Post:
    case TWorkType::Put:
    case TWorkType::Patch:
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
        if (work != TWorkType::Post) {
            Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, work == TWorkType::Put ? "PUT" : "PATCH");
        }
        break;
    case TWorkType::Delete:
    case TWorkType::Options:
    case TWorkType::Trace:
        Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, WorkTypeToText(work).toUpper().toLatin1().constData());
        break;
    default:
        Curl().slist_free_all(headerList);
        exchange.Error = QStringLiteral("invalid work type");
        return exchange;
    }

    const auto started = TClock::now();
    transfer.lastActivity = started;
    Curl().multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    QString abortMessage;
    for (;;) {
        int running = 0;
        const CURLMcode code = Curl().multi_perform(multi, &running);
        if (code != CURLM_OK) {
            abortMessage = QString::fromUtf8(Curl().multi_strerror(code));
            break;
        }
        if (running == 0) {
            int queued = 0;
            while (CURLMsg* message = Curl().multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                }
            }
            break;
        }
        if (m_cancel) {
            abortMessage = CancelMessage();
            break;
        }
        if (settings.ReadTimeout > 0 && Milliseconds(easy, CURLINFO_CONNECT_TIME_T) > 0
            && TClock::now() - transfer.lastActivity > std::chrono::milliseconds(settings.ReadTimeout)) {
            abortMessage = QStringLiteral("Read timed out.");
            break;
        }
        Curl().multi_poll(multi, nullptr, 0, settings.ReadTimeout > 0 ? 50 : 1000, nullptr);
    }
    exchange.Timings.NameLookup = Milliseconds(easy, CURLINFO_NAMELOOKUP_TIME_T);
    exchange.Timings.Connect = Milliseconds(easy, CURLINFO_CONNECT_TIME_T);
    exchange.Timings.TlsHandshake = Milliseconds(easy, CURLINFO_APPCONNECT_TIME_T);
    exchange.Timings.FirstByte = Milliseconds(easy, CURLINFO_STARTTRANSFER_TIME_T);
    exchange.Timings.Total =
        std::chrono::duration<double, std::milli>(TClock::now() - started).count();
    // Removing an unfinished transfer drops its connection without a goodbye.
    Curl().multi_remove_handle(multi, easy);
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    Curl().slist_free_all(headerList);
    // Room the body did not fill (a server announced more than it sent) is
    // given back: a claim never holds memory.
    if (response.capacity() - response.size() > kFirstBlock) {
        response.squeeze();
    }

    exchange.SentHeaders = HeaderLinesOf(transfer.sentBlock);
    exchange.ReceivedHeaders = transfer.receivedHeaders;
    exchange.StatusLine = transfer.statusLine;
    if (!abortMessage.isEmpty()) {
        exchange.Error = abortMessage;
        return exchange;
    }
    if (!transfer.failure.isEmpty()) {
        exchange.Error = transfer.failure;
        return exchange;
    }
    if (result != CURLE_OK) {
        QString detail = QString::fromUtf8(errorText[0] != 0 ? errorText : Curl().easy_strerror(result));
        if (detail.endsWith(QLatin1Char('\n'))) {
            detail.chop(1);
        }
        exchange.Error = result == CURLE_PEER_FAILED_VERIFICATION ? TlsVerificationMessage(detail) : detail;
        return exchange;
    }
    exchange.Ok = true;
    return exchange;
}

} // namespace Larkspan
