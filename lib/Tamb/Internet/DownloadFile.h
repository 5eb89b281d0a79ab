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

// GETs `url` (https only, redirects followed but only to https) into a new
// file at `path`, streamed as it arrives; the file must not exist yet and is
// created readable and writable by the owner only. True only after a 2xx
// answer and a clean end with a non-empty file of exactly the announced
// length. Otherwise, or when cancelled through `progress`, the partial file
// is removed, false is returned and `reason` (when given) says why.
bool DownloadFile(const QString& url, const QString& path, THTTPDownloadWorkGroup* progress,
                  const THttpsOptions& options = {}, QString* reason = nullptr);

} // namespace Tamb
