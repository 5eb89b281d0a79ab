#pragma once

#include "http/RequestThread.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Larkspan {

// A curl command line (POSIX shell quoting) that sends the same bytes as the
// tab would for `input`: method, URL, header lines, defaults and body (given
// with --data-raw, so it never names a file). Characters outside ASCII are
// left as they are: the shell passes them in the system's code page, as the
// tab sends them.
QString CurlCommandLine(const TRequestInput& input);

// What a pasted curl command line asks for.
struct TCurlImport {
    TWorkType Work = TWorkType::Get;
    QString Url;
    QStringList HeaderLines;
    QString Body;
    bool Compressed = false;
    bool FollowRedirects = false;
    bool IgnoreTlsErrors = false;
    // Whether the tab's own Accept and User-Agent go out; the command sends
    // them exactly as the tab does, or removes one of them.
    bool AllowDefaultHeaders = true;
};

struct TCurlParse {
    std::optional<TCurlImport> Request;
    // Why nothing was imported, as one warning.
    QString Warning;
};

// Understands -X, -H (also "Name:", which removes a header, and "Name;"),
// -d/--data/--data-raw/--data-binary/--data-ascii, -A, -e, -u, -I,
// --compressed, -L, -k, --url, # comments, $'...' quoting and a few options
// without effect on the request (-s, -S, -v, -i, -g, --http1.1). The request
// gets nothing curl would not send (curl's own User-Agent is left out).
// Anything else, a data or header file (@name) or unbalanced quotes, and
// nothing is imported.
TCurlParse ParseCurlCommand(const QString& text);

// Whether a text looks like a curl command line rather than a URL.
bool LooksLikeCurlCommand(const QString& text);

} // namespace Larkspan
