/*
 * Shows HTML in a text browser that fetches nothing itself and passes clicked links to an opener.
 * RenderHtml keeps the base that LinkTarget later resolves against, so links follow the page last
 * shown.
 */
#include "http/ui/RenderedView.h"

#include "platform/gui/DesktopShell.h"

namespace Larkspan {

TRenderedView::TRenderedView(QWidget* parent)
    : QTextBrowser(parent)
    , m_opener(&Platform::OpenUrl)
{
    setObjectName(QStringLiteral("RenderedView"));
    setAccessibleName(QStringLiteral("Rendered"));
    // With this off the browser does not follow links itself but still emits anchorClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
    connect(this, &QTextBrowser::anchorClicked, this, &TRenderedView::LinkClicked);
}

void TRenderedView::RenderHtml(const QString& html, const QUrl& base)
{
    m_base = base;
    document()->setBaseUrl(base);
    setHtml(html);
}

QVariant TRenderedView::loadResource(int, const QUrl&)
{
    return {};
}

QUrl TRenderedView::LinkTarget(const QUrl& href) const
{
    // Resolved before the scheme is tested, since a relative link has none: `c` on a base path of
    // /a/b becomes /a/c with the base's scheme.
    const QUrl target = m_base.resolved(href);
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        return target;
    }
    return {};
}

void TRenderedView::LinkClicked(const QUrl& href)
{
    const QUrl target = LinkTarget(href);
    if (target.isValid() && m_opener) {
        m_opener(target);
    }
}

} // namespace Larkspan
