#pragma once

namespace Platform {

// The requests to end the program (SIGINT and SIGTERM here) turned into bytes
// on a descriptor that an event loop can watch: a signal handler may do next
// to nothing, so it only writes the signal's number there. One at a time; the
// default actions come back when it goes, and stay when it could not be set up.
class TTerminationSignals final {
public:
    TTerminationSignals();
    ~TTerminationSignals();
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // Readable once a request came; -1 when none can be watched.
    int Descriptor() const;
    // The next request that came (its signal number), 0 when none is left.
    int Take();
};

} // namespace Platform
