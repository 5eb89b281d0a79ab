#pragma once

#include "http/ui/RenderedView.h"

#include <QStackedWidget>
#include <QString>
#include <QUrl>

#include <functional>

namespace Larkspan {

class IWebPageView;

// Which renderer the rendered view uses, read the first time a page is shown.
struct TRendererChoice {
    bool UseWebEngine = false;
    // The page view plugin; empty for the one beside the program.
    QString PluginPath;
};

// The rendered view: the page in the web engine when the settings ask for it
// (made on first use, from a plugin, so the engine is not loaded before), else
// in the simple TRenderedView, which also takes over when the engine cannot
// be loaded or stops working.
class TRenderedPanel final : public QStackedWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRenderedPanel)

public:
    using TChoiceSource = std::function<TRendererChoice()>;
    using TWarn = std::function<void(const QString&)>;

    explicit TRenderedPanel(QWidget* parent = nullptr);

    // Without a source the simple view is used.
    void SetChoiceSource(TChoiceSource source) { m_choiceSource = std::move(source); }
    // Where a renderer that cannot be used is reported.
    void SetWarn(TWarn warn) { m_warn = std::move(warn); }
    // Who opens clicked links (both renderers); the desktop's browser by default.
    void SetOpener(TRenderedView::TOpener opener);
    // Whether pages shown from now on run their scripts (off at first); the
    // simple view runs none anyway.
    void SetRunScripts(bool on);

    // `RenderHtml`.
    void RenderHtml(const QString& html, const QUrl& base);
    // An empty page in the renderer in use; chooses none.
    void Clear();

    TRenderedView* TextView() const { return m_text; }
    // The engine's view; null while it is not (or no longer) in use.
    IWebPageView* WebView() const { return m_web; }

private:
    void ChooseRenderer();
    void MakeWebView(const TRendererChoice& choice);
    void WebLinkClicked(const QUrl& url);
    void FallBack(const QString& reason);

    TRenderedView* m_text = nullptr;
    IWebPageView* m_web = nullptr;
    TChoiceSource m_choiceSource;
    TWarn m_warn;
    TRenderedView::TOpener m_opener;
    bool m_chosen = false;
    bool m_runScripts = false;
    // Shown again by the simple view when the engine stops working.
    QString m_lastHtml;
    QUrl m_lastBase;
};

} // namespace Larkspan
