#pragma once

#include "Tamb/Internet/HttpsClient.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace Tamb {

// Progress of a download: `cancel` may be set to abandon it; `total` is 0
// when the server announced no length.
using THTTPDownloadWorkProc = std::function<void(bool& cancel, qint64 done, qint64 total)>;

// The progress record handed to DownloadFile.
struct THTTPDownloadWorkGroup {
    THTTPDownloadWorkProc P;
    bool FCancel = false;
    // Announced total in bytes, 0 when none was announced.
    qint64 FTotal = 0;
};

// How much a download may take. A server, or anyone between it and us, must
// not be able to fill the disk.
struct TDownloadLimits {
    static constexpr qint64 kDefaultMaxBytes = 512LL * 1024 * 1024;
    static constexpr qint64 kDefaultKeepFree = 32LL * 1024 * 1024;

    // The size the file must have, as its publisher said; -1 when unknown.
    // When known it is also the most that is accepted.
    qint64 ExpectedSize = -1;
    // The most accepted when the size is not known beforehand.
    qint64 MaxBytes = kDefaultMaxBytes;
    // Free space the download leaves on the file system, checked before the
    // request, once the length is announced and while writing.
    qint64 KeepFree = kDefaultKeepFree;
};

// GETs `url` (https only, redirects followed but only to https) into a new
// file at `path`, streamed as it arrives; the file must not exist yet and is
// created readable and writable by the owner only. True only after a 2xx
// answer and a clean end with a non-empty file of exactly the announced (and
// expected) length, within `limits`. A transfer that receives nothing for the
// options' stall time fails. Otherwise, or when cancelled through `progress`,
// the partial file is removed, false is returned and `reason` (when given)
// says why.
bool DownloadFile(const QString& url, const QString& path, THTTPDownloadWorkGroup* progress,
                  const THttpsOptions& options = {}, QString* reason = nullptr, const TDownloadLimits& limits = {});

} // namespace Tamb
