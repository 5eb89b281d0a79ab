/*
 * Opens the shared libcurl at run time, fills a table of function pointers from it and runs its
 * global initialisation, all on the first request. LoadCurl is the call that reports a failure;
 * Curl hands out the same table without a check, so LoadCurl has to have succeeded before it. Both
 * read one static result, so a failed load is remembered as well and is not tried again.
 */
#include "platform/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace Platform {
namespace {

struct TLoaded {
    TCurlApi api;
    QString error;
    // Set as the last step of Load; while it is false, `api` may be empty or only partly filled.
    bool ok = false;
};

template <typename T>
bool Resolve(void* library, const char* name, T& entry, QString& error)
{
    // T is deduced from the pointer passed in, so the symbol takes on that pointer's signature; a
    // field of TCurlApi must therefore match libcurl's prototype.
    entry = reinterpret_cast<T>(dlsym(library, name));
    if (entry == nullptr) {
        error = QStringLiteral("libcurl has no %1").arg(QString::fromLatin1(name));
        return false;
    }
    return true;
}

TLoaded Load()
{
    TLoaded loaded;
    // Bound lazily: resolving every symbol of libcurl's many dependencies up
    // front costs more than a whole request on loopback.
    void* library = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        loaded.error = QStringLiteral("libcurl could not be loaded: %1").arg(QString::fromLocal8Bit(dlerror()));
        return loaded;
    }
    // Stays loaded for the rest of the run: handles may live until exit.
    TCurlApi& api = loaded.api;
    QString& error = loaded.error;
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first missing symbol, so `error` names that one and the later
    // pointers stay null.
    const bool resolved = Resolve(library, "curl_global_init", globalInit, error)
                          && Resolve(library, "curl_easy_init", api.easy_init, error)
                          && Resolve(library, "curl_easy_setopt", api.easy_setopt, error)
                          && Resolve(library, "curl_easy_getinfo", api.easy_getinfo, error)
                          && Resolve(library, "curl_easy_perform", api.easy_perform, error)
                          && Resolve(library, "curl_easy_reset", api.easy_reset, error)
                          && Resolve(library, "curl_easy_cleanup", api.easy_cleanup, error)
                          && Resolve(library, "curl_easy_strerror", api.easy_strerror, error)
                          && Resolve(library, "curl_slist_append", api.slist_append, error)
                          && Resolve(library, "curl_slist_free_all", api.slist_free_all, error)
                          && Resolve(library, "curl_multi_init", api.multi_init, error)
                          && Resolve(library, "curl_multi_add_handle", api.multi_add_handle, error)
                          && Resolve(library, "curl_multi_remove_handle", api.multi_remove_handle, error)
                          && Resolve(library, "curl_multi_perform", api.multi_perform, error)
                          && Resolve(library, "curl_multi_poll", api.multi_poll, error)
                          && Resolve(library, "curl_multi_wakeup", api.multi_wakeup, error)
                          && Resolve(library, "curl_multi_info_read", api.multi_info_read, error)
                          && Resolve(library, "curl_multi_cleanup", api.multi_cleanup, error)
                          && Resolve(library, "curl_multi_strerror", api.multi_strerror, error);
    if (!resolved) {
        return loaded;
    }
    // Has to succeed before any handle is created; its pointer is a local because nothing after
    // Load needs it.
    const CURLcode init = globalInit(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) {
        loaded.error = QStringLiteral("libcurl could not be initialised: %1")
                           .arg(QString::fromUtf8(api.easy_strerror(init)));
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

const TLoaded& Loaded()
{
    // C++ runs this initialiser once even when several threads arrive together; the others wait
    // until it has finished.
    static const TLoaded loaded = Load();
    return loaded;
}

} // namespace

const TCurlApi* LoadCurl(QString* error)
{
    const TLoaded& loaded = Loaded();
    if (!loaded.ok) {
        if (error != nullptr) {
            *error = loaded.error;
        }
        return nullptr;
    }
    // Points into the static result, so the caller must not free it.
    return &loaded.api;
}

const TCurlApi& Curl()
{
    return Loaded().api;
}

} // namespace Platform
