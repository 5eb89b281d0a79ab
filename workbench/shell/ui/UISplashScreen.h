#pragma once

#include <QWidget>

namespace Larkspan {

// Shown from the very start until the main window is visible.
class TFormSplashScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormSplashScreen)

public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 210;

    TFormSplashScreen();

    // Shows the window centred on the screen and paints it at once.
    void ShowNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool IsOnScreen() const;
};

} // namespace Larkspan
