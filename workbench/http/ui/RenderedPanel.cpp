/*
 * Shows pages in one of two renderers kept in a stack. The first RenderHtml asks the choice
 * source, so the source has to be set by then. A null m_web means that pages go to the text view,
 * which exists throughout and also decides link targets for the web view. A failed load, a failed
 * creation or a later failure report ends in FallBack.
 */
#include "http/ui/RenderedPanel.h"

#include "http/ui/WebViewPlugin.h"
#include "http/webview/WebPageView.h"

#include "platform/Processes.h"
#include "platform/gui/DesktopShell.h"

#include <utility>

namespace Larkspan {

TRenderedPanel::TRenderedPanel(QWidget* parent)
    : QStackedWidget(parent)
    , m_text(new TRenderedView(this))
    , m_opener(&Platform::OpenUrl)
{
    setObjectName(QStringLiteral("RenderedPanel"));
    addWidget(m_text);
}

void TRenderedPanel::SetOpener(TRenderedView::TOpener opener)
{
    // Copied before the move below: the panel needs its own opener for links clicked in the web
    // view.
    m_opener = opener;
    m_text->SetOpener(std::move(opener));
}

void TRenderedPanel::SetRunScripts(bool on)
{
    // Kept even while there is no web view, because MakeWebView hands it to one made later.
    m_runScripts = on;
    if (m_web != nullptr) {
        m_web->SetRunScripts(on);
    }
}

void TRenderedPanel::RenderHtml(const QString& html, const QUrl& base)
{
    if (!m_chosen) {
        ChooseRenderer();
    }
    if (m_web != nullptr) {
        // Kept so that FallBack can show the same page again if the engine fails while or after
        // rendering it.
        m_lastHtml = html;
        m_lastBase = base;
        m_web->RenderHtml(html, base);
        return;
    }
    m_text->RenderHtml(html, base);
}

void TRenderedPanel::Clear()
{
    // The kept page goes too, or a later engine failure would bring back a page already cleared.
    m_lastHtml.clear();
    m_lastBase.clear();
    if (m_web != nullptr) {
        m_web->RenderHtml({}, {});
    } else {
        m_text->RenderHtml({}, {});
    }
}

void TRenderedPanel::ChooseRenderer()
{
    // Set whatever the outcome, so a plugin that failed to load is not tried again for each page.
    m_chosen = true;
    const TRendererChoice choice = m_choiceSource ? m_choiceSource() : TRendererChoice{};
    if (choice.UseWebEngine) {
        MakeWebView(choice);
    }
}

void TRenderedPanel::MakeWebView(const TRendererChoice& choice)
{
    QString error;
    IWebPageViewFactory* factory =
        TWebViewPlugin::Load(choice.PluginPath.isEmpty() ? TWebViewPlugin::DefaultPath() : choice.PluginPath, error);
    if (factory == nullptr) {
        FallBack(error);
        return;
    }
    // The engine's sandbox refuses to run for the administrator.
    if (Platform::IsElevated()) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    TWebPageOptions options;
    options.LinkClicked = [this](const QUrl& url) { WebLinkClicked(url); };
    options.LinkDropped = [this](const QUrl& url) {
        if (m_warn) {
            m_warn(QStringLiteral("A rendered page tried to open %1 without a click; it was not opened.")
                       .arg(url.toDisplayString()));
        }
    };
    options.Failed = [this](const QString& reason) { FallBack(reason); };
    m_web = factory->Create(options, this);
    if (m_web == nullptr) {
        FallBack(QStringLiteral("no OpenGL context for it"));
        return;
    }
    m_web->SetRunScripts(m_runScripts);
    addWidget(m_web->Widget());
    setCurrentWidget(m_web->Widget());
}

void TRenderedPanel::WebLinkClicked(const QUrl& url)
{
    const QUrl target = m_text->LinkTarget(url);
    if (target.isValid() && m_opener) {
        m_opener(target);
    }
}

void TRenderedPanel::FallBack(const QString& reason)
{
    if (m_warn) {
        m_warn(QStringLiteral("The web page view cannot be used (%1); pages are shown by the simple view.").arg(reason));
    }
    // Without a web view the text view is still the current one, and the RenderHtml call under way
    // goes on to fill it.
    if (m_web == nullptr) {
        return;
    }
    // Called from the engine's own signals: it goes once they are done.
    m_web->Widget()->deleteLater();
    m_web = nullptr;
    setCurrentWidget(m_text);
    m_text->RenderHtml(std::exchange(m_lastHtml, {}), std::exchange(m_lastBase, {}));
}

} // namespace Larkspan
