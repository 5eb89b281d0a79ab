/*
 * Runs requests one at a time on a worker thread and records the result. StartRequest fills the
 * current request on the user-interface thread and starts the worker; its Perform sends the
 * request, passes the outcome to the shell and the tab through Report, and enters it in the
 * history. m_busy bars a second start, while m_workerDone tells Stop that the worker has made its
 * last hand-off.
 */
#include "http/HttpRequester.h"

#include "http/HeaderLines.h"
#include "http/RequestEvents.h"
#include "shell/Shell.h"

#include "Tamb/SystemThreads/HandOff.h"
#include "platform/SystemCodePage.h"

namespace Larkspan {

THttpRequester::THttpRequester(IShell& shell, IRequestEvents& events)
    : m_shell(shell)
    , m_events(events)
{
}

THttpRequester::~THttpRequester()
{
    // The worker writes to the current request and the history, so it must have ended before
    // either is emptied.
    Stop();
    m_history.Clear();
    ReleaseRequestData(m_current);
}

bool THttpRequester::StartRequest(const TRequestInput& input)
{
    if (m_busy) {
        return false;
    }
    if (m_thread) {
        // The previous worker has reported its end; only its return is left.
        m_thread->Join();
        m_thread.reset();
    }
    // Must come first: ClearRequestResult empties the byte arrays only of a request marked as
    // allocated.
    AllocateRequestData(m_current);
    ClearRequestResult(m_current);
    m_current.Work = input.Work;
    m_current.URL = input.Url;
    m_current.Request = Platform::SystemCodePage::Encode(input.Body);
    m_current.ComposedHeaders = input.HeaderLines;
    m_busy = true;
    m_cancelled = false;
    m_client.ResetCancel();
    m_startTime.start();
    // Reset before the thread exists; a quick worker could otherwise set it first and have it
    // overwritten, leaving Stop waiting.
    m_workerDone = false;
    m_thread = std::make_unique<TRequestThread>(*this, input);
    return true;
}

void THttpRequester::Cancel()
{
    m_cancelled = true;
    if (m_busy) {
        m_client.Cancel();
    }
}

void THttpRequester::Stop()
{
    if (!m_thread) {
        return;
    }
    Cancel();
    // A plain Join here could deadlock: the worker may be waiting in Report for this very thread,
    // so hand-offs keep running until it is done.
    Tamb::HandOff::WaitOnUiThread([this] { return m_workerDone.load(); });
    m_thread->Join();
    m_thread.reset();
}

void THttpRequester::Report(const std::function<void()>& step)
{
    Tamb::HandOff::RunOnUiThread(step);
}

void THttpRequester::Perform(const TRequestInput& input)
{
    try {
        const QList<QByteArray> headers = HeaderLines::SendList(
            input.HeaderLines, {input.Settings.AllowDefaultHeaders, WorkTypeSendsBody(input.Work)});
        // A GET sends no body, yet m_current.Request still holds the typed one, which goes into
        // the history.
        const QByteArray body = WorkTypeSendsBody(input.Work) ? m_current.Request : QByteArray();
        const THttpExchange exchange =
            m_client.Perform(input.Work, m_current.URL.toLatin1(), headers, body, input.Settings, m_current.Response);
        if (exchange.Ok) {
            Report([this, &exchange] {
                m_current.Status = QString::fromLatin1(exchange.StatusLine);
                m_shell.SetStatus(QStringLiteral("Loaded!"));
                m_events.RequestLoaded();
            });
        } else {
            Report([this, &exchange] {
                m_shell.AddLog(QStringLiteral("Failed request. Error: ") + exchange.Error, TLogLevel::Error);
                // After Cancel the record reads "canceled", whatever error the exchange gave; the
                // log and RequestFailed still get that error.
                m_current.Status =
                    m_cancelled ? QStringLiteral("canceled") : QStringLiteral("error: ") + exchange.Error;
                m_shell.SetStatus(QStringLiteral("Error!"));
                m_events.RequestFailed(exchange.Error);
            });
        }
        m_current.Time = static_cast<std::uint32_t>(m_startTime.elapsed());
        m_current.RequestHeaders = exchange.SentHeaders;
        m_current.ResponseHeaders = exchange.ReceivedHeaders;
        m_timings = exchange.Timings;
        Report([this, ok = exchange.Ok] {
            m_busy = false;
            m_shell.AddLog(QStringLiteral("Request finalised."), TLogLevel::Info);
            m_history.AddHistoryEntry(m_current, ok);
            m_events.RequestFinished();
        });
    } catch (const Tamb::EHandOffClosed&) {
        // The window has gone; nobody is left to show the result.
    } catch (const std::exception& error) {
        m_shell.AddLog(QStringLiteral("Failed request. Error: ") + QString::fromUtf8(error.what()), TLogLevel::Error);
    }
    // Reached after an exception too, when the final report may not have run; a flag left set
    // would make StartRequest refuse.
    m_busy = false;
    m_workerDone = true;
    Tamb::HandOff::WakeUiThread();
}

} // namespace Larkspan
