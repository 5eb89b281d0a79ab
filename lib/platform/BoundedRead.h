#pragma once

#include <QByteArray>

namespace Platform {

// Reads from an open descriptor until its end, but never more than
// `maxBytes` + 1 bytes, so a caller can tell a file that is too large (the
// result is longer than `maxBytes`) without holding more of it. Returns false
// with `error` set to the errno value when a read fails.
bool ReadAtMost(int descriptor, qint64 maxBytes, QByteArray& data, int& error);

} // namespace Platform
