#pragma once

namespace Larkspan {

// What the "Settings" panel sets on the HTTP client and the rendered view.
// Timeouts in milliseconds; 0 sets no limit.
struct THttpClientSettings {
    bool AllowCookies = true;
    bool HandleRedirects = true;
    bool EnableCompressor = true;
    bool AllowDefaultHeaders = true;
    // Off: certificates are verified, and a failure says this box exists.
    bool IgnoreTlsErrors = false;
    int ReadTimeout = 0;
    int ConnectTimeout = 0;
    // The largest (decoded) body kept, in MB; a larger one stops the transfer.
    int MaxResponseMB = 1024;
    // Whether rendered pages may run their scripts.
    bool RunPageScripts = false;
};

} // namespace Larkspan
