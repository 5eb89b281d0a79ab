/*
 * Passes SIGINT and SIGTERM through one process-wide pipe: the handler writes the signal's number
 * to one end and Take() reads it from the other, both without blocking.
 */
#include "platform/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {
namespace {

int g_pipe[2] = {-1, -1};

void OnSignal(int signal)
{
    // The interrupted code may be about to read errno, which the write could change.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void SetHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

TTerminationSignals::TTerminationSignals()
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    SetHandler(&OnSignal);
}

TTerminationSignals::~TTerminationSignals()
{
    if (g_pipe[0] < 0) {
        return;
    }
    // The default actions return before the pipe closes, so no later signal writes to a closed
    // descriptor.
    SetHandler(SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

int TTerminationSignals::Descriptor() const
{
    return g_pipe[0];
}

int TTerminationSignals::Take()
{
    unsigned char byte = 0;
    return g_pipe[0] >= 0 && ::read(g_pipe[0], &byte, 1) == 1 ? byte : 0;
}

} // namespace Platform
