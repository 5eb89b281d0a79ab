// Typed header lines: never crash; a header set by name is found again by that
// name, and the list handed to the client holds every typed line that is not
// empty.
#include "http/HeaderLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool IsHeaderName(const QString& name)
{
    if (name.isEmpty()) {
        return false;
    }
    for (const QChar c : name) {
        if (c.unicode() > 127 || !(c.isLetter() || c == u'-')) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Larkspan::HeaderLines;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList lines = text.split(u'\n');
    const QString name = lines.first().section(u':', 0, 0).trimmed();

    (void)Validate(lines);
    (void)GetHeaderValue(lines, name);
    (void)RedundantHeaderWarnings(lines, true);
    (void)RedundantHeaderWarnings(lines, false);
    for (const bool defaults : {true, false}) {
        const QList<QByteArray> sent = SendList(lines, {defaults, !defaults});
        qsizetype typed = 0;
        for (const QString& line : lines) {
            typed += line.trimmed().isEmpty() ? 0 : 1;
        }
        if (sent.size() < typed) {
            std::abort();
        }
    }
    if (IsHeaderName(name)) {
        SetHeaderValue(lines, name, QStringLiteral("fuzz"));
        if (!HeaderExists(lines, name)) {
            std::abort();
        }
    }
    return 0;
}
