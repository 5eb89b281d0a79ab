#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <optional>

namespace Platform {

// What became of one echo request, numbered as the workbench logs it.
enum class TEchoStatus : int {
    Echo = 0,
    Error = 1,
    TimedOut = 2,
    Unreachable = 3,
    TtlExceeded = 4,
    PacketTooBig = 5,
    Parameter = 6,
    DatagramConversion = 7,
    SecurityFailure = 8,
    SourceQuench = 9,
    Redirect = 10,
    TimeExceeded = 11,
    ParameterProblem = 12,
};

// The answer to one echo request this socket sent: the echo reply itself or
// an ICMP error about the request.
struct TEchoOutcome {
    quint32 target = 0; // host byte order
    quint16 sequence = 0;
    TEchoStatus status = TEchoStatus::Error;
};

// An ICMP echo socket for IPv4. Several requests may be in flight at once;
// every answer is matched to its request by target, identifier and sequence
// number, so replies meant for other programs (a raw socket sees them all) and
// stale ones are never taken for ours.
//
// Opening tries an unprivileged ICMP datagram socket first (allowed to the
// groups in net.ipv4.ping_group_range), then a raw socket (CAP_NET_RAW).
class TIcmpEchoSocket final {
public:
    ~TIcmpEchoSocket();
    TIcmpEchoSocket(const TIcmpEchoSocket&) = delete;
    TIcmpEchoSocket& operator=(const TIcmpEchoSocket&) = delete;

    // Null when neither kind may be opened; `error` then says why.
    static std::unique_ptr<TIcmpEchoSocket> Open(QString* error);

    bool IsRaw() const { return m_raw; }
    // For waiting on it together with other sockets (readable, or an error queued).
    int Descriptor() const { return m_descriptor; }

    // Sends one echo request; false (with the reason) when it could not be sent.
    bool Send(quint32 target, quint16 sequence, QString* error = nullptr);

    // Waits up to `timeout` for the next answer to one of this socket's
    // requests; nullopt when none came in time.
    std::optional<TEchoOutcome> Receive(std::chrono::milliseconds timeout);

private:
    TIcmpEchoSocket(int descriptor, bool raw, quint16 identifier);

    std::optional<TEchoOutcome> ReadAnswer();
    std::optional<TEchoOutcome> ReadError();

    int m_descriptor = -1;
    bool m_raw = false;
    quint16 m_identifier = 0;
};

// Maps an ICMP error message (type, code) to its status.
TEchoStatus EchoStatusOf(int icmpType, int icmpCode);

} // namespace Platform
