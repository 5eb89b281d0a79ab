#pragma once

#include <QWidget>

#include <functional>

// Window of the kit: follows the desktop's light or dark mode and tells its
// owner when that changes.
class FXForm : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FXForm)

public:
    explicit FXForm(QWidget* parent = nullptr);

    // Called after the colours changed with the desktop's theme.
    void SetThemeChangeHandler(std::function<void()> handler) { m_themeChange = std::move(handler); }

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> m_themeChange;
};
