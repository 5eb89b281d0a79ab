#include "platform/StandardStreams.h"

#include <cerrno>
#include <unistd.h>

namespace Platform {

void WriteStandard(TStandardStream stream, const char* data, qsizetype size)
{
    const int descriptor = stream == TStandardStream::Error ? STDERR_FILENO : STDOUT_FILENO;
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // a closed pipe: nobody reads any more
        }
        data += written;
        size -= written;
    }
}

} // namespace Platform
