/*
 * Marks, copies and empties request records; Allocated tells whether the byte arrays and header
 * lines are in use.
 */
#include "http/RequestData.h"

namespace Larkspan {

void AllocateRequestData(TRequestData& data)
{
    data.Allocated = true;
}

void ReleaseRequestData(TRequestData& data)
{
    // A second release does nothing; URL, method, status and time survive the first.
    if (!data.Allocated) {
        return;
    }
    data.RequestHeaders = {};
    data.ResponseHeaders = {};
    data.Request = {};
    data.Response = {};
    data.ComposedHeaders = {};
    data.Allocated = false;
}

void CopyRequestData(TRequestData& target, const TRequestData& source)
{
    target = source;
    // Set even if the source was unallocated, so that a later release empties the copy.
    target.Allocated = true;
}

void ClearRequestResult(TRequestData& data)
{
    if (data.Allocated) {
        data.RequestHeaders.clear();
        data.ResponseHeaders.clear();
        data.Request.clear();
        data.Response.clear();
        data.ComposedHeaders.clear();
    }
    data.Time = 0;
    data.Status.clear();
}

} // namespace Larkspan
