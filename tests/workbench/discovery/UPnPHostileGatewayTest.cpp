// Runs through `tests/peers/upnp-gateway --device tests/peers/fake-igd.py`:
// inside a client network namespace whose only neighbour is a scripted
// gateway device that lies, stalls or streams, one case at a time.

#include "discovery/UPnPPortsModel.h"
#include "discovery/UPnPRegistration.h"
#include "shell/Shell.h"

#include "Tamb/Internet/Internet.h"
#include "platform/MiniUPnPGateway.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

using namespace Larkspan;
using namespace std::chrono_literals;

namespace {

// Busy window that shows nothing. Its one behaviour is Cancelled(), which asks the `cancel`
// function each time, so a test can tie the cancel to something it observes, such as a logged
// request.
class TBusyWindow final : public IBusyWindow {
public:
    void Open(const QString&, const QString&, double, bool) override {}
    void Update(const QString&, double) override {}
    // With no function set this is false and the run is not cancelled. The test for emptiness must
    // come first, because calling an empty std::function throws.
    bool Cancelled() const override { return cancel && cancel(); }
    void Close() override {}
    std::function<bool()> cancel;
};

// How far resident memory may grow while a hostile answer is read. Under
// AddressSanitizer freed blocks wait in its quarantine (256 MB by default)
// and stay resident, so the bound there allows for it.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kAllowedGrowth = qint64(64 + 320) * 1024 * 1024;
#else
constexpr qint64 kAllowedGrowth = qint64(64) * 1024 * 1024;
#endif

// Resident memory of this process, in bytes.
qint64 ResidentBytes()
{
    // The kernel reports VmRSS in kB, so a line "VmRSS: 5120 kB" loses its six-character label, is
    // trimmed and cut at the space, and becomes 5120 * 1024 = 5242880 bytes. A file that cannot be
    // opened, or one without the line, gives 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return 0;
}

// A listener on this namespace's loopback that a device may try to aim the
// program's requests at; it counts the connections it got.
class TVictim final {
public:
    // The socket is non-blocking so that Accepted() can drain it: accept() then fails at once when
    // no connection is left, instead of waiting for one.
    TVictim()
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        // Zero initialisation leaves the port at 0, which lets the kernel pick a free one.
        // getsockname() then reads back the port chosen, and Url() hands it to the device.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(m_fd, 16);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~TVictim() { ::close(m_fd); }
    TVictim(const TVictim&) = delete;
    TVictim& operator=(const TVictim&) = delete;

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Takes and closes what is waiting in the backlog, so a second call counts just the
    // connections made since the first. The kernel completes a connection before accept() is
    // called, so it is enough to ask after the run.
    int Accepted()
    {
        int count = 0;
        for (int fd; (fd = ::accept(m_fd, nullptr, nullptr)) >= 0; ++count) {
            ::close(fd);
        }
        return count;
    }

private:
    int m_fd;
    quint16 m_port = 0;
};

class UPnPHostileGatewayTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running. The first variable carries the reason why
    // there is no gateway; the second shows that the script which provides the case file started
    // this process.
    void SetUp() override
    {
        const QString missing = qEnvironmentVariable("UPNP_GATEWAY_MISSING");
        if (!missing.isEmpty()) {
            GTEST_SKIP() << "no scripted gateway to test against: " << missing.toStdString();
        }
        if (!qEnvironmentVariableIsSet("UPNP_CASE_FILE")) {
            GTEST_SKIP() << "run through tests/peers/upnp-gateway --device tests/peers/fake-igd.py";
        }
    }

    // Call this before the gateway is used. The request log is emptied first, so Requests()
    // returns what belongs to this case alone, and both files are flushed and closed when the
    // function returns.
    void Play(const QString& name)
    {
        QFile log(qEnvironmentVariable("UPNP_REQUEST_LOG"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QFile file(qEnvironmentVariable("UPNP_CASE_FILE"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("{\"case\": \"%1\", \"victim\": \"%2\"}").arg(name, m_victim.Url()).toUtf8());
    }

    // One request per line of the log. A log that cannot be opened reads as no requests.
    static QStringList Requests()
    {
        QFile log(qEnvironmentVariable("UPNP_REQUEST_LOG"));
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Each call builds a new gateway object, so a device found in one case is not carried to the
    // next inside it. The log callback points back to the fixture, which must therefore outlive
    // the gateway.
    std::unique_ptr<Platform::TMiniUPnPGateway> Gateway(std::chrono::milliseconds timeout)
    {
        Platform::TMiniUPnPGateway::TOptions options;
        options.timeout = timeout;
        return std::make_unique<Platform::TMiniUPnPGateway>(options, &Tamb::GetLocalAddress,
                                                            [this](const QString& text) { Log(text); });
    }

    // Runs a whole registration and returns when it has ended; the outcomes are then in m_model
    // and the messages in m_log.
    void Register(Platform::IPortMappingGateway& gateway, const TPortList& ports, TUPnPChoice choice,
                  TBusyWindow& busy)
    {
        TUPnPRegistration(gateway, m_model, busy, [this](const QString& text, TLogLevel) { Log(text); })
            .RegisterPorts(false, ports, choice, QStringLiteral("d"));
    }

    // The lock lets a message arrive from another thread while the test thread reads or clears the
    // list.
    void Log(const QString& text)
    {
        std::lock_guard lock(m_logMutex);
        m_log.append(text);
    }
    QString LogText()
    {
        std::lock_guard lock(m_logMutex);
        return m_log.join(QLatin1Char('\n'));
    }

    TVictim m_victim;
    TUPnPPortsModel m_model;
    std::mutex m_logMutex;
    QStringList m_log;
};

TEST_F(UPnPHostileGatewayTest, EveryCaseEndsWithItsReasonAndRequestsStayWithTheDevice)
{
    // The reason is matched as the start of the row's text and as a part of the log. An empty one
    // requires the row's reason to be empty as well.
    struct TCase {
        const char* name;
        const char* status;
        const char* reason; // in the row and the log
    };
    const TCase cases[] = {
        {"good", "SUCCESS", ""},
        {"silent", "FAILURE", "no gateway answered"},
        {"endless-description", "FAILURE", "answer too large"},
        {"huge-description", "FAILURE", "answer too large"},
        {"drip-description", "FAILURE", "timed out"},
        {"drip-soap", "FAILURE", "timed out"},
        {"endless-soap", "FAILURE", "answer too large"},
        {"soap-404", "FAILURE", "HTTP error 404"},
        {"fault-0", "FAILURE", "UPnP error 0: Success"},
        {"spaces", "FAILURE", "unreadable answer"},
        {"location-elsewhere", "FAILURE", "refused the device at 10.77.0.1 (Scripted/1.0 UPnP/1.0)"},
        {"control-elsewhere", "FAILURE", "refused the device at 10.77.0.1 (Scripted/1.0 UPnP/1.0)"},
        {"dotdot", "SUCCESS", ""},
    };
    // Measured once before the loop, so the bound at the end covers what all the cases together
    // left resident, not one case at a time.
    const qint64 before = ResidentBytes();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Play(QString::fromLatin1(c.name));
        // The model updates a row that has the same port and protocol. Without clearing, a Count()
        // of 1 could come from the previous case's row and would not prove that this run recorded
        // anything.
        m_model.Clear();
        {
            std::lock_guard lock(m_logMutex);
            m_log.clear();
        }
        // The timeout is what ends the drip cases, where the answer keeps coming but too slowly to
        // finish.
        const auto gateway = Gateway(1500ms);
        TBusyWindow busy;
        Register(*gateway, {7000}, TUPnPChoice::TCP, busy);
        ASSERT_EQ(m_model.Count(), 1);
        EXPECT_EQ(m_model.Record(0).status, QString::fromLatin1(c.status));
        const QString reason = QString::fromLatin1(c.reason);
        // Every string starts with the empty string, so an expected empty reason needs its own
        // check; startsWith() alone would accept any text.
        EXPECT_TRUE(reason.isEmpty() ? m_model.Record(0).reason.isEmpty() : m_model.Record(0).reason.startsWith(reason))
            << m_model.Record(0).reason.toStdString();
        if (c.reason[0] != '\0') {
            EXPECT_TRUE(LogText().contains(QString::fromLatin1(c.reason))) << LogText().toStdString();
        }
        // Nothing reached this computer's loopback, and no path climbed.
        EXPECT_EQ(m_victim.Accepted(), 0);
        for (const QString& request : Requests()) {
            EXPECT_FALSE(request.contains(QStringLiteral("..")) || request.contains(QStringLiteral("%2e")))
                << request.toStdString();
            // In a successful case the one action allowed is the mapping itself, sent to the plain
            // control path. For "dotdot" this shows that the path was reduced to /ctl before the
            // request went out.
            if (QByteArray(c.status) == "SUCCESS" && request.startsWith(QStringLiteral("POST"))) {
                EXPECT_EQ(request, QStringLiteral("POST /ctl AddPortMapping"));
            }
        }
    }
    EXPECT_LT(ResidentBytes() - before, kAllowedGrowth);
}

TEST_F(UPnPHostileGatewayTest, NoGatewayCostsOneDiscoveryPerRun)
{
    Play(QStringLiteral("silent"));
    const auto gateway = Gateway(1000ms);
    TBusyWindow busy;
    // Three ports with two protocols make six rows, and each must carry the discovery failure even
    // though the search is not repeated for it.
    Register(*gateway, {7000, 7001, 7002}, TUPnPChoice::Both, busy);
    ASSERT_EQ(m_model.Count(), 6);
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(m_model.Record(row).reason, QStringLiteral("no gateway answered"));
    }
    // One search: five search targets, each sent at most twice.
    const int searches = static_cast<int>(Requests().filter(QStringLiteral("SSDP")).size());
    // Five targets sent twice make 10 at most, while a search for each of the six calls could
    // reach 60. The lower bound guards against passing because nothing was searched or logged.
    EXPECT_GT(searches, 0);
    EXPECT_LE(searches, 10);
}

TEST_F(UPnPHostileGatewayTest, ListingIsCappedSaysHowManyWereLeftOutAndUnescapes)
{
    Play(QStringLiteral("many"));
    const auto gateway = Gateway(5000ms);
    const std::atomic<bool> cancelled{false};
    const qint64 before = ResidentBytes();
    const Platform::TGatewayListing listing = gateway->ListMappings(cancelled);
    ASSERT_TRUE(listing.outcome.ok) << listing.outcome.reason.toStdString();
    EXPECT_EQ(listing.state.externalAddress, QStringLiteral("11.77.0.2"));
    // The device offers 100000 entries. The listing keeps the first 4096 and counts the other
    // 95904, so a long table costs bounded memory and the user still learns that it was cut.
    ASSERT_EQ(listing.state.mappings.size(), 4096);
    EXPECT_EQ(listing.state.notShown, 100000 - 4096);
    // The first entry has markup characters and a non-ASCII letter in its description, which must
    // come back as plain text. The second shows that order is kept.
    EXPECT_EQ(listing.state.mappings[0].description, QString::fromUtf8("gui <&> \u00e9"));
    EXPECT_EQ(listing.state.mappings[1].description, QStringLiteral("entry 1"));
    EXPECT_LT(ResidentBytes() - before, kAllowedGrowth);
}

// Cancel by the user and the program closing both end a call that would
// otherwise drip for a minute; the run stops with the row saying so.
TEST_F(UPnPHostileGatewayTest, CancelAndClosingEndADrippingCall)
{
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "cancel");
        Play(QStringLiteral("drip-soap"));
        m_model.Clear();
        // The timeout is a full minute, so a run that ends early with "cancelled" was ended by the
        // cancel or the exit and not by the clock.
        const auto gateway = Gateway(60000ms);
        // True once a POST is in the log. Waiting for it makes the cancel land in the dripping
        // SOAP answer and not in the discovery before it.
        const auto asked = [] { return !Requests().filter(QStringLiteral("POST")).isEmpty(); };
        TBusyWindow busy;
        QTimer close;
        if (closing) {
            // Last: leaves the application's event loops ended for good.
            QObject::connect(&close, &QTimer::timeout, [&] {
                if (asked()) {
                    close.stop();
                    QCoreApplication::exit(0);
                }
            });
            // The timer can fire just because the registration serves events while the gateway
            // call is under way; Register() does not return to this function until the run is
            // over.
            close.start(20);
        } else {
            busy.cancel = asked;
        }
        Register(*gateway, {7000, 7001}, TUPnPChoice::TCP, busy);
        // Two ports were asked for and one row exists: the call under way is recorded as cancelled
        // and port 7001 is never started.
        ASSERT_EQ(m_model.Count(), 1);
        EXPECT_EQ(m_model.Record(0).status, QStringLiteral("FAILURE"));
        EXPECT_EQ(m_model.Record(0).reason, QStringLiteral("cancelled"));
    }
}

} // namespace
