#include "UninstallerHost.h"

#include "FXMessageDialog.h"
#include "MainUnit.h"

void TUninstallerHost::SetWindow(TUninstaller* window)
{
    m_window = window;
}

void TUninstallerHost::ShowMessage(const QString& title, const QString& text)
{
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
