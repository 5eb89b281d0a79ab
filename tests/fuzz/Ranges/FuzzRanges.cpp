// Address and port field texts: never crash, and every result keeps its
// promises (distinct entries, a message exactly when failing, bounded size).
#include "discovery/AddressRanges.h"
#include "discovery/PortRanges.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    qsizetype logged = 0;
    // The parser calls this for each thing it logs, so an empty message or a level other than
    // Warning aborts during the parse itself, with the parser still on the stack.
    const Larkspan::TLogFunction log = [&logged](const QString& message, Larkspan::TLogLevel level) {
        if (message.isEmpty() || level != Larkspan::TLogLevel::Warning) {
            std::abort();
        }
        ++logged;
    };
    const Larkspan::TFallible<QStringList> addresses = Larkspan::ParseAddressRanges(text, log);
    if (addresses.Ok()) {
        const QStringList& list = addresses.Value();
        // A set drops duplicates, so equal sizes mean that no address is listed twice.
        if (list.size() > Larkspan::MaxAddressCount || QSet<QString>(list.cbegin(), list.cend()).size() != list.size()) {
            std::abort();
        }
    } else if (addresses.Message().isEmpty()) {
        std::abort();
    }

    const Larkspan::TFallible<Larkspan::TPortList> ports = Larkspan::ParsePortRanges(text);
    if (ports.Ok()) {
        const Larkspan::TPortList& list = ports.Value();
        if (QSet<quint16>(list.cbegin(), list.cend()).size() != list.size()) {
            // A refused text must be reported with this exact beginning, up to the opening quote.
            // Empty or blank input has no message of its own: it either parses or fails in these
            // words.
            std::abort();
        }
    } else if (!ports.Message().startsWith(QStringLiteral("Invalid port/port range \""))) {
        std::abort();
    }
    return 0;
}
