#include "shell/ui/UISplashScreen.h"

#include "shell/ui/Artwork.h"
#include "shell/ui/ProductInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

namespace Larkspan {
namespace {

const QColor kSlateBlue{106, 90, 205};
constexpr int kLogoSize = 120;
constexpr int kMargin = 24;
// How long start-up waits for the window system to put the splash on screen.
constexpr int kExposeWaitMs = 250;

// A palette that sets every role itself, so applying the program's visual
// style while it starts leaves the splash alone: repainting it then would
// make the first paint of the main window wait for the display server.
QPalette OwnPalette()
{
    QPalette palette(Qt::white, kSlateBlue);
    palette.setColor(QPalette::WindowText, Qt::white);
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            palette.setBrush(g, r, palette.brush(g, r));
        }
    }
    return palette;
}

// The whole splash; safe on any thread (an image, no widgets).
QImage DrawPicture(const QFont& font, qreal ratio)
{
    QImage picture(QSize(TFormSplashScreen::kWidth, TFormSplashScreen::kHeight) * ratio,
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, TFormSplashScreen::kWidth, TFormSplashScreen::kHeight), kSlateBlue);

    const int logoTop = (TFormSplashScreen::kHeight - kLogoSize) / 2 - 8;
    painter.drawImage(QPoint(kMargin, logoTop), Artwork::LarkspanLogoImage(kLogoSize, ratio));

    const int textLeft = kMargin * 2 + kLogoSize;
    const int textWidth = TFormSplashScreen::kWidth - textLeft - kMargin;
    painter.setPen(Qt::white);

    QFont title = font;
    title.setPointSizeF(title.pointSizeF() * 2.6);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(textLeft, logoTop - 4, textWidth, 56), Qt::AlignLeft | Qt::AlignVCenter,
                     ProductInfo::ProductName());

    QFont line = font;
    line.setPointSizeF(line.pointSizeF() * 1.1);
    painter.setFont(line);
    painter.drawText(QRect(textLeft, logoTop + 56, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version ") + ProductInfo::VersionText());
    painter.drawText(QRect(textLeft, logoTop + 80, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     ProductInfo::MakerLine());

    painter.setFont(font);
    painter.drawText(QRect(kMargin, TFormSplashScreen::kHeight - 30, TFormSplashScreen::kWidth - 2 * kMargin, 20),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Creating main form..."));
    return picture;
}

} // namespace

TFormSplashScreen::TFormSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint)
{
    m_drawing = std::async(std::launch::async, &DrawPicture, font(), devicePixelRatioF());
    setObjectName(QStringLiteral("FormSplashScreen"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);
    setAccessibleName(ProductInfo::ProductName());
    setPalette(OwnPalette());
}

void TFormSplashScreen::ShowNow()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
    }
    show();
    raise();
    // Painting before the window system has mapped the window is wasted: the
    // first expose paints it again, and that second flush then waits for the
    // display server while the main window is being drawn. So the window
    // messages are processed until the splash is on screen (painted by its
    // expose), for a short while at most.
    QElapsedTimer waited;
    waited.start();
    QTimer wakeUp;
    wakeUp.start(kExposeWaitMs);
    while (!IsOnScreen() && waited.elapsed() < kExposeWaitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!IsOnScreen()) {
        repaint();
    }
    QCoreApplication::processEvents();
}

bool TFormSplashScreen::IsOnScreen() const
{
    return windowHandle() != nullptr && windowHandle()->isExposed();
}

void TFormSplashScreen::paintEvent(QPaintEvent* /*event*/)
{
    if (m_drawing.valid()) {
        m_picture = m_drawing.get();
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

} // namespace Larkspan
