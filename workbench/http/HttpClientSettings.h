#pragma once

namespace Larkspan {

// What the "Settings" panel sets on the HTTP client. Timeouts in
// milliseconds; 0 sets no limit.
struct THttpClientSettings {
    bool AllowCookies = true;
    bool HandleRedirects = true;
    bool EnableCompressor = true;
    bool AllowDefaultHeaders = true;
    // Off: certificates are verified, and a failure says this box exists.
    bool IgnoreTlsErrors = false;
    int ReadTimeout = 0;
    int ConnectTimeout = 0;
};

} // namespace Larkspan
