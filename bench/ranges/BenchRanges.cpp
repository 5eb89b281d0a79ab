// Parsing the widest field texts users commonly type: every port, and a /16
// worth of addresses. Prints the best of several runs.
#include "discovery/AddressRanges.h"
#include "discovery/PortRanges.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

struct TFigure {
    const char* key;
    double goalMs;
    std::function<qsizetype()> run; // returns the number of entries parsed
    qsizetype expected;
};

double BestOfMs(const TFigure& figure, int runs)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype count = figure.run();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (count != figure.expected) {
            std::fprintf(stderr, "%s: parsed %lld entries, expected %lld\n", figure.key,
                         static_cast<long long>(count), static_cast<long long>(figure.expected));
            return -1;
        }
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const TFigure figures[] = {
        {"ports_parse_ms", 50,
         [] {
             const auto result = Larkspan::ParsePortRanges(QStringLiteral("1-65535"));
             return result.Ok() ? result.Value().size() : -1;
         },
         65535},
        {"addresses_parse_ms", 50,
         [] {
             const auto result = Larkspan::ParseAddressRanges(QStringLiteral("10.0-255.0-255.1"), {});
             return result.Ok() ? result.Value().size() : -1;
         },
         65536},
    };

    QStringList wanted;
    for (int i = 1; i < argc; ++i) {
        wanted.append(QString::fromLocal8Bit(argv[i]));
    }
    int status = 0;
    for (const TFigure& figure : figures) {
        if (!wanted.isEmpty() && !wanted.contains(QString::fromLatin1(figure.key))) {
            continue;
        }
        const double ms = BestOfMs(figure, 5);
        if (ms < 0) {
            status = 1;
            continue;
        }
        std::printf("bench %s = %.2f ms (goal %g)\n", figure.key, ms, figure.goalMs);
    }
    return status;
}
