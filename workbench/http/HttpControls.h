#pragma once

#include "http/HttpClientSettings.h"
#include "http/RequestTemplates.h"
#include "http/WorkType.h"

#include <QString>

namespace Larkspan {

// What a project keeps of the "HTTP protocol" tab: what the user typed and
// chose, not the response or the history. The defaults are a new project's.
struct THttpControls {
    QString Url;
    TWorkType Method = TWorkType::Get;
    QString Headers;
    QString Body;
    // Colouring scheme names; empty keeps the editor's own.
    QString HeaderScheme;
    QString BodyScheme;
    THttpClientSettings Settings;
    TRequestTemplates Templates;
};

} // namespace Larkspan
