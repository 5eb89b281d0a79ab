#pragma once

#include "http/webview/WebPageView.h"

#include <QTest>
#include <QVariant>

#include <memory>
#include <optional>

// Qt WebEngine runs Chromium's threads inside the test, none of them built
// for ThreadSanitizer, which then reports their every hand-over.
#if defined(__SANITIZE_THREAD__)
#define LARKSPAN_SKIP_WEBENGINE_UNDER_TSAN()                                                                 \
    QSKIP("Qt WebEngine cannot run under ThreadSanitizer: Chromium's threads are not instrumented")
#else
#define LARKSPAN_SKIP_WEBENGINE_UNDER_TSAN()                                                                 \
    do {                                                                                                      \
    } while (false)
#endif

namespace LarkspanTest {

// Runs a script in a web engine page and waits for its result; an invalid
// value when the page did not answer within `timeoutMs`.
inline QVariant EvalInPage(Larkspan::IWebPageView& page, const QString& script, int timeoutMs)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    page.RunJavaScript(script, [answer](const QVariant& value) { *answer = value; });
    (void)QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs);
    return answer->value_or(QVariant());
}

// Waits until the page's text contains `text`.
inline bool PageShows(Larkspan::IWebPageView& page, const QString& text, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            return EvalInPage(page, QStringLiteral("document.body ? document.body.innerText : ''"), timeoutMs)
                .toString()
                .contains(text);
        },
        timeoutMs);
}

} // namespace LarkspanTest
