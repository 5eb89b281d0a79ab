#pragma once

#include "http/RequestThread.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Larkspan {

// A curl command line (POSIX shell quoting) that sends the same bytes as the
// tab would for `input`: method, URL, header lines, defaults and body.
// Characters outside ASCII are left as they are, so those bytes follow the
// shell's encoding instead of the tab's 8-bit code page.
QString CurlCommandLine(const TRequestInput& input);

// What a pasted curl command line asks for.
struct TCurlImport {
    TWorkType Work = TWorkType::Get;
    QString Url;
    QStringList HeaderLines;
    QString Body;
    std::optional<bool> Compressed;
    std::optional<bool> FollowRedirects;
    std::optional<bool> IgnoreTlsErrors;
};

struct TCurlParse {
    std::optional<TCurlImport> Request;
    // Why nothing was imported, as one warning.
    QString Warning;
};

// Understands -X, -H, -d/--data/--data-raw/--data-binary/--data-ascii, -A,
// -e, -u, -I, --compressed, -L, -k, --url and a few options without effect on
// the request (-s, -S, -v, -i, --http1.1). Anything else, a data file (@name)
// or unbalanced quotes, and nothing is imported.
TCurlParse ParseCurlCommand(const QString& text);

// Whether a text looks like a curl command line rather than a URL.
bool LooksLikeCurlCommand(const QString& text);

} // namespace Larkspan
