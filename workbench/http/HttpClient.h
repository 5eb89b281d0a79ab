#pragma once

#include "http/HttpClientSettings.h"
#include "http/WorkType.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>

namespace Larkspan {

// Phases of the last transfer in milliseconds from its start, as the client
// measured them; -1 where a phase did not happen.
struct THttpTimings {
    double NameLookup = -1;
    double Connect = -1;
    double TlsHandshake = -1;
    double FirstByte = -1;
    double Total = -1;
};

// What one request sent and received.
struct THttpExchange {
    bool Ok = false;
    QString Error;
    QByteArray StatusLine;
    // Header lines as written and read, CR LF after each, without the request
    // or status line; after redirects, those of the last exchange.
    QByteArray SentHeaders;
    QByteArray ReceivedHeaders;
    THttpTimings Timings;
};

// The tab's HTTP client over libcurl: HTTP/1.1, TLS 1.2 or later through
// OpenSSL, 4xx and 5xx are answers, cookies kept from request to request while
// allowed. One request at a time, on any one thread; Cancel from any thread.
// Connections are kept open between requests.
class THttpClient final {
public:
    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    // `body` is sent for Post, Put and Patch only; the response body is
    // appended to `response`.
    THttpExchange Perform(TWorkType work, const QByteArray& url, const QList<QByteArray>& headers,
                          const QByteArray& body, const THttpClientSettings& settings, QByteArray& response);

    // Closes the connection of the running request at once; it then fails.
    // Stays in force until ResetCancel, so a cancel that comes before the
    // request starts still stops it.
    void Cancel();
    void ResetCancel();

    static QString CancelMessage();

private:
    struct TState;
    std::unique_ptr<TState> m_state;
    std::atomic<bool> m_cancel{false};
};

} // namespace Larkspan
