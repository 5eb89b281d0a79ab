// Version text parsing: never crashes, and whatever parses prints back to a
// text that parses to the same version and orders consistently.
#include "Tamb/Version/Version.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Cutting one input in two gives a pair of versions to compare: "1.22.3" has six characters
    // and becomes "1.2" and "2.3". The uncut text is tried as well.
    const qsizetype half = text.size() / 2;
    const auto first = Tamb::TVersion::TryCreate(text.left(half));
    const auto second = Tamb::TVersion::TryCreate(text.mid(half));
    const auto whole = Tamb::TVersion::TryCreate(text);
    for (const auto& version : {first, second, whole}) {
        if (!version) {
            continue;
        }
        const auto again = Tamb::TVersion::TryCreate(version->ToString());
        if (!again || *again != *version || again->ToString() != version->ToString()) {
            std::abort();
        }
        // Being empty and comparing equal to Empty() must mean the same thing.
        if (version->IsEmpty() != (version->CompareTo(Tamb::TVersion::Empty()) == 0)) {
            std::abort();
        }
    }
    if (first && second) {
        const int forward = first->CompareTo(*second);
        // Swapping the operands must flip the sign, and zero must agree with operator==. NewerThan
        // is tied to exactly 1, so a CompareTo that returned 2 for a newer version would abort
        // here.
        if (forward != -second->CompareTo(*first) || (forward == 0) != (*first == *second) ||
            first->NewerThan(*second) != (forward == 1)) {
            std::abort();
        }
    }
    return 0;
}
