#pragma once

#include <QString>

// What the workbench says about itself in the splash, the About window and the
// status bar.
namespace Larkspan::ProductInfo {

inline QString ProductName()
{
    return QStringLiteral("Larkspan");
}

// The four-part dotted program version.
inline QString VersionText()
{
    return QStringLiteral(LARKSPAN_VERSION);
}

inline QString MakerLine()
{
    return QStringLiteral("Made by Tamberlo Software");
}

inline QString MakerNotice()
{
    return QStringLiteral("Larkspan is free software made by Tamberlo Software. "
                          "Use it only on networks you are allowed to test.");
}

inline QString StatusBarNotice()
{
    return QStringLiteral("Tamberlo Software - Larkspan network workbench");
}

inline QString WebsiteUrl()
{
    return QStringLiteral("https://tamberlo.software/");
}

inline QString SupportUrl()
{
    return QStringLiteral("https://tamberlo.software/support");
}

// The second page the About window offers: the product's own page.
inline QString ProductPageUrl()
{
    return QStringLiteral("https://tamberlo.software/larkspan");
}

} // namespace Larkspan::ProductInfo
