// Pasted curl command lines: never crash, and every parse either imports a
// request or says why not, never both and never neither.
#include "http/CurlCommand.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)Larkspan::LooksLikeCurlCommand(text);
    const Larkspan::TCurlParse parsed = Larkspan::ParseCurlCommand(text);
    if (parsed.Request.has_value() == !parsed.Warning.isEmpty()) {
        std::abort();
    }
    if (parsed.Request && parsed.Request->HeaderLines.size() > text.size()) {
        std::abort();
    }
    return 0;
}
