#pragma once

#include <QImage>
#include <QWidget>

#include <future>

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

    // Drawn on a thread of its own while the window is made and mapped: the
    // text needs the font database read in and fonts loaded, which would
    // otherwise all happen inside the first paint.
    std::future<QImage> m_drawing;
    QImage m_picture;
};

} // namespace Larkspan
