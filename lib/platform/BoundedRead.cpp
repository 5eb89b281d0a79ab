#include "platform/BoundedRead.h"

#include <cerrno>

#include <unistd.h>

namespace Platform {

bool ReadAtMost(int descriptor, qint64 maxBytes, QByteArray& data, int& error)
{
    data = QByteArray(qsizetype(maxBytes) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < data.size()) {
        const ssize_t got = ::read(descriptor, data.data() + total, size_t(data.size() - total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            data.clear();
            return false;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    data.truncate(total);
    return true;
}

} // namespace Platform
