#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace Tamb {

// A request that could not be made or did not end well. The message is the
// text written to the log.
class EHttpsError final : public std::runtime_error {
public:
    explicit EHttpsError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};

// How a THttpsClient talks to its server. The peer is always verified (chain,
// host name, TLS 1.2 or newer); nothing here turns that off.
struct THttpsOptions {
    // Certificates to trust instead of the system's; empty uses the system's.
    QString CaFile;
    std::chrono::seconds ConnectTimeout{10};
    // Whole request; zero means no limit.
    std::chrono::seconds TotalTimeout{0};
    // A transfer that receives nothing for this long fails.
    std::chrono::seconds StallTimeout{30};
    bool FollowRedirects = false;
};

// Throws EHttpsError unless `url` is an https address with a host.
void RequireHttps(const QString& url);

// One HTTPS exchange at a time over libcurl. Only https is spoken, redirects
// included. Abort may be called from any thread and ends the running (and any
// later) request with EHttpsError.
class THttpsClient final {
public:
    // Receives the body as it arrives; false stops the transfer.
    using TSink = std::function<bool(const char* data, qsizetype size)>;
    // Called as data arrives (and at least once a second): bytes received and
    // the announced total (0 when none was announced). False stops the transfer.
    using TProgress = std::function<bool(qint64 done, qint64 total)>;

    struct TResult {
        long Status = 0;
        // Content length the server announced, -1 when it announced none.
        qint64 Announced = -1;
        qint64 Received = 0;
    };

    explicit THttpsClient(THttpsOptions options = {});
    ~THttpsClient();
    THttpsClient(const THttpsClient&) = delete;
    THttpsClient& operator=(const THttpsClient&) = delete;

    // POSTs `body` and gives the reply's body. A reply larger than `maxReply`
    // bytes or with a status outside 2xx fails.
    QByteArray Post(const QString& url, const QByteArray& contentType, const QByteArray& body, qint64 maxReply);

    // GETs `url` into `sink`. Transport failures throw; the status is left to
    // the caller. `stopped` tells whether the sink or the progress stopped it.
    TResult Get(const QString& url, const TSink& sink, const TProgress& progress, bool& stopped);

    void Abort() { m_aborted.store(true); }
    bool Aborted() const { return m_aborted.load(); }

private:
    struct TTransfer;
    TResult Perform(TTransfer& transfer);

    THttpsOptions m_options;
    std::atomic<bool> m_aborted{false};
};

} // namespace Tamb
