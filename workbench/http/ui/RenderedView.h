#pragma once

#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace Larkspan {

// The rendered response: the text as a page, with the request URL as its base.
// Whatever the server sent is shown and nothing more: the view loads no
// resource at all (no local files, no images, no style sheets), and a link the
// user clicks opens in the desktop's browser instead of inside the tab.
class TRenderedView final : public QTextBrowser {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRenderedView)

public:
    using TOpener = std::function<bool(const QUrl&)>;

    explicit TRenderedView(QWidget* parent = nullptr);

    // `RenderHtml`.
    void RenderHtml(const QString& html, const QUrl& base);
    // Who opens clicked links; the desktop's browser by default.
    void SetOpener(TOpener opener) { m_opener = std::move(opener); }

    // Every resource a page asks for is refused.
    QVariant loadResource(int type, const QUrl& name) override;

    // The link a click on `href` opens: resolved against the base, web and
    // mail addresses only; empty for anything else.
    QUrl LinkTarget(const QUrl& href) const;

private:
    void LinkClicked(const QUrl& href);

    QUrl m_base;
    TOpener m_opener;
};

} // namespace Larkspan
