#pragma once

#include <QtGlobal>

namespace Platform {

enum class TStandardStream { Output, Error };

// Writes all of `data` to the process's standard output or error, going on
// after interruptions; stops quietly once nobody reads any more.
void WriteStandard(TStandardStream stream, const char* data, qsizetype size);

} // namespace Platform
