#include "UninstallerHost.h"

#include "FXMessageDialog.h"
#include "MainUnit.h"

#include <QGuiApplication>

#include <cstdio>

void TUninstallerHost::SetWindow(TUninstaller* window)
{
    m_window = window;
}

void TUninstallerHost::ShowMessage(const QString& title, const QString& text)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Without a display nobody could answer a box, and the run would
        // never end: the message goes to the error output instead.
        QString plain = text;
        plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), plain.toUtf8().constData());
        std::fflush(stderr);
        return;
    }
    QWidget* owner = (m_window && m_window->isVisible()) ? m_window.data() : nullptr;
    ShowMessageDialog(owner, title, text, QMessageBox::Ok);
}

bool TUninstallerHost::CloseWindowIfVisible()
{
    if (!m_window || !m_window->isVisible()) {
        return false;
    }
    m_window->close();
    return true;
}
