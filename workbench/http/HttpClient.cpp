#include "http/HttpClient.h"

#include "platform/MemoryHints.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <new>

namespace Larkspan {

namespace {

using TClock = std::chrono::steady_clock;

// A length a server announces is only believed up to this much.
constexpr qint64 kMaxReserve = qint64(4) * 1024 * 1024 * 1024;
// Bodies from this size on get their pages readied on a thread of their own.
constexpr qint64 kPrefaultFrom = qint64(64) * 1024 * 1024;
// How far the readied pages may run ahead of the data that arrived.
constexpr std::size_t kPrefaultAhead = std::size_t(128) * 1024 * 1024;

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Collects one transfer's raw header blocks and body.
struct TTransfer {
    QByteArray* response = nullptr;
    QByteArray sentBlock;
    QByteArray statusLine;
    QByteArray receivedHeaders;
    TClock::time_point lastActivity = TClock::now();
    // Readies the pages of a reserved body ahead of the data; stopped before
    // the body can go.
    std::unique_ptr<Platform::TPrefault> prefault;
    qsizetype reservedFrom = 0;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    transfer->response->append(data, static_cast<qsizetype>(bytes));
    transfer->lastActivity = TClock::now();
    if (transfer->prefault) {
        transfer->prefault->Filled(static_cast<std::size_t>(transfer->response->size() - transfer->reservedFrom));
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

// Room for the announced body at once: growing a large body step by step
// would copy it over and over and hold two copies at the peak.
void ReserveBody(TTransfer& transfer)
{
    for (const QByteArray& line : transfer.receivedHeaders.split('\n')) {
        if (!line.toLower().startsWith("content-length:")) {
            continue;
        }
        bool number = false;
        const qint64 length = line.mid(15).trimmed().toLongLong(&number);
        if (!number || length <= 0 || length > kMaxReserve || transfer.response->capacity() >= length) {
            return;
        }
        transfer.prefault.reset();
        try {
            transfer.response->reserve(transfer.response->size() + static_cast<qsizetype>(length));
            transfer.reservedFrom = transfer.response->size();
            char* tail = transfer.response->data() + transfer.reservedFrom;
            Platform::AdviseLargeBuffer(tail, static_cast<std::size_t>(length));
            if (length >= kPrefaultFrom) {
                transfer.prefault = std::make_unique<Platform::TPrefault>(tail, static_cast<std::size_t>(length),
                                                                          kPrefaultAhead);
            }
        } catch (const std::bad_alloc&) {
            // The body then grows as it arrives, as far as memory goes.
        }
        return;
    }
}

// Every received header line, status lines included; a new status line
// (interim answer, redirect) starts a new block.
size_t ReadHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    const QByteArray line(data, static_cast<qsizetype>(bytes));
    transfer->lastActivity = TClock::now();
    const QByteArray bare = WithoutLineEnd(line);
    if (bare.startsWith("HTTP/")) {
        transfer->statusLine = bare;
        transfer->receivedHeaders.clear();
    } else if (bare.isEmpty()) {
        ReserveBody(*transfer);
    } else {
        transfer->receivedHeaders += bare + "\r\n";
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
    if (curl_easy_getinfo(easy, info, &micro) != CURLE_OK || micro <= 0) {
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

struct THttpClient::TState {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
};

THttpClient::THttpClient()
    : m_state(std::make_unique<TState>())
{
    GlobalInit();
    m_state->multi = curl_multi_init();
    m_state->easy = curl_easy_init();
}

THttpClient::~THttpClient()
{
    curl_easy_cleanup(m_state->easy);
    curl_multi_cleanup(m_state->multi);
}

void THttpClient::Cancel()
{
    m_cancel = true;
    curl_multi_wakeup(m_state->multi);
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
    CURL* easy = m_state->easy;
    if (easy == nullptr || m_state->multi == nullptr) {
        exchange.Error = QStringLiteral("The HTTP client could not be created.");
        return exchange;
    }
    // Keeps open connections and the cookies; everything else starts afresh.
    curl_easy_reset(easy);

    TTransfer transfer;
    transfer.response = &response;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_slist* headerList = nullptr;
    for (const QByteArray& header : headers) {
        headerList = curl_slist_append(headerList, header.constData());
    }

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Debug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);

    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, settings.IgnoreTlsErrors ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, settings.IgnoreTlsErrors ? 0L : 2L);

    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, settings.HandleRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 15L);
    if (settings.EnableCompressor) {
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    }
    if (settings.AllowCookies) {
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    } else {
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    }
    if (settings.ConnectTimeout > 0) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.ConnectTimeout));
    }

    switch (work) {
    case TWorkType::Get:
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        break;
    case TWorkType::Head:
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        break;
    case TWorkType::Post:
    case TWorkType::Put:
    case TWorkType::Patch:
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
        if (work != TWorkType::Post) {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, work == TWorkType::Put ? "PUT" : "PATCH");
        }
        break;
    case TWorkType::Delete:
    case TWorkType::Options:
    case TWorkType::Trace:
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, WorkTypeToText(work).toUpper().toLatin1().constData());
        break;
    default:
        curl_slist_free_all(headerList);
        exchange.Error = QStringLiteral("invalid work type");
        return exchange;
    }

    const auto started = TClock::now();
    transfer.lastActivity = started;
    curl_multi_add_handle(m_state->multi, easy);
    CURLcode result = CURLE_OK;
    QString abortMessage;
    for (;;) {
        int running = 0;
        const CURLMcode code = curl_multi_perform(m_state->multi, &running);
        if (code != CURLM_OK) {
            abortMessage = QString::fromUtf8(curl_multi_strerror(code));
            break;
        }
        if (running == 0) {
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(m_state->multi, &queued)) {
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
        curl_multi_poll(m_state->multi, nullptr, 0, settings.ReadTimeout > 0 ? 50 : 1000, nullptr);
    }
    exchange.Timings.NameLookup = Milliseconds(easy, CURLINFO_NAMELOOKUP_TIME_T);
    exchange.Timings.Connect = Milliseconds(easy, CURLINFO_CONNECT_TIME_T);
    exchange.Timings.TlsHandshake = Milliseconds(easy, CURLINFO_APPCONNECT_TIME_T);
    exchange.Timings.FirstByte = Milliseconds(easy, CURLINFO_STARTTRANSFER_TIME_T);
    exchange.Timings.Total =
        std::chrono::duration<double, std::milli>(TClock::now() - started).count();
    // Removing an unfinished transfer drops its connection without a goodbye.
    curl_multi_remove_handle(m_state->multi, easy);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headerList);

    transfer.prefault.reset();
    exchange.SentHeaders = HeaderLinesOf(transfer.sentBlock);
    exchange.ReceivedHeaders = transfer.receivedHeaders;
    exchange.StatusLine = transfer.statusLine;
    if (!abortMessage.isEmpty()) {
        exchange.Error = abortMessage;
        return exchange;
    }
    if (result != CURLE_OK) {
        QString detail = QString::fromUtf8(errorText[0] != 0 ? errorText : curl_easy_strerror(result));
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
