/*
 * Wraps the std::thread that runs one request's Perform and joins it on destruction at the latest.
 */
#include "http/RequestThread.h"

#include "http/HttpRequester.h"

namespace Larkspan {

// The input is copied into the thread, but the requester is only referenced and must outlive it.
TRequestThread::TRequestThread(THttpRequester& requester, const TRequestInput& input)
    : m_thread([&requester, input] { requester.Perform(input); })
{
}

TRequestThread::~TRequestThread()
{
    Join();
}

void TRequestThread::Join()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace Larkspan
