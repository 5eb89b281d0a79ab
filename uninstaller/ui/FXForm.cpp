#include "FXForm.h"

#include "FXThemeManager.h"

#include <QEvent>

FXForm::FXForm(QWidget* parent)
    : QWidget(parent)
{
}

bool FXForm::event(QEvent* event)
{
    if (event->type() == QEvent::ThemeChange) {
        const bool dark = FXThemeManager::DesktopPrefersDark();
        if (dark != FXThemeManager::DarkActive()) {
            FXThemeManager::Apply(dark);
        }
        if (m_themeChange) {
            m_themeChange();
        }
    }
    return QWidget::event(event);
}
