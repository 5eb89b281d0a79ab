#include "FXThemeManager.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

bool FXThemeManager::s_dark = false;
bool FXThemeManager::s_applied = false;

bool FXThemeManager::DesktopPrefersDark()
{
    const QString gtkTheme = qEnvironmentVariable("GTK_THEME");
    if (!gtkTheme.isEmpty()) {
        return gtkTheme.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive);
    }
    // Only the platform theme's own palette tells; once ours replaced it, the
    // choice made then stays.
    if (s_applied) {
        return s_dark;
    }
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void FXThemeManager::Apply(bool dark)
{
    s_dark = dark;
    s_applied = true;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (!dark) {
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    QPalette palette;
    const QColor window(0x20, 0x20, 0x20);
    const QColor base(0x2b, 0x2b, 0x2b);
    const QColor text(0xf0, 0xf0, 0xf0);
    const QColor accent(0x4c, 0xc2, 0xff);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, base);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(palette);
}

void FXThemeManager::ApplyDesktopTheme()
{
    Apply(DesktopPrefersDark());
}

bool FXThemeManager::DarkActive()
{
    return s_dark;
}
