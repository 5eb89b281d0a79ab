#pragma once

#include "uninstaller/Startup.h"

#include <QPointer>

class TUninstaller;

// The window side of the start and finish code: message boxes owned by the
// wizard window when it is shown, and closing it.
class TUninstallerHost final : public Uninstaller::IUninstallerHost {
public:
    void SetWindow(TUninstaller* window);

    void ShowMessage(const QString& title, const QString& text) override;
    bool CloseWindowIfVisible() override;

private:
    QPointer<TUninstaller> m_window;
};
