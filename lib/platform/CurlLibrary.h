#pragma once

#include <QString>

#include <curl/curl.h>

namespace Platform {

// libcurl's entry points, taken from the library when it is first needed
// instead of at program start: libcurl brings two dozen libraries with it (TLS,
// Kerberos, LDAP, SSH...), and loading them all before the first window was a
// large share of start-up time. Only what the program calls is listed.
struct TCurlApi {
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    void (*easy_reset)(CURL*) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    const char* (*multi_strerror)(CURLMcode) = nullptr;
};

// Loads and initialises libcurl once, from any thread; later calls return at
// once. Nullptr when it cannot be loaded, with the reason in `error`.
const TCurlApi* LoadCurl(QString* error = nullptr);

// The loaded entry points; only valid once LoadCurl has succeeded.
const TCurlApi& Curl();

} // namespace Platform
