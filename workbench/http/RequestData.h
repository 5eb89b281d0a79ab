#pragma once

#include "http/WorkType.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Larkspan {

// One HTTP request with its response. The streams hold 8-bit code page text
// (headers) and raw bytes (bodies); copies share the bytes until one changes.
struct TRequestData {
    QString URL;
    std::uint32_t Time = 0;
    QString Status;
    TWorkType Work = TWorkType::Get;
    QByteArray RequestHeaders;
    QByteArray ResponseHeaders;
    QByteArray Request;
    QByteArray Response;
    // The header lines as the user typed them, for giving the request back.
    QStringList ComposedHeaders;
    bool Allocated = false;
};

void AllocateRequestData(TRequestData& data);
void ReleaseRequestData(TRequestData& data);
void CopyRequestData(TRequestData& target, const TRequestData& source);
// Empties the four streams and the result, keeping URL and method.
void ClearRequestResult(TRequestData& data);

} // namespace Larkspan
