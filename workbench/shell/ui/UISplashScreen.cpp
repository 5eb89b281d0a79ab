#include "shell/ui/UISplashScreen.h"

#include "shell/ui/Artwork.h"
#include "shell/ui/ProductInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace Larkspan {
namespace {

const QColor kSlateBlue{106, 90, 205};
constexpr int kLogoSize = 120;
constexpr int kMargin = 24;

} // namespace

TFormSplashScreen::TFormSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormSplashScreen"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);
    setAccessibleName(ProductInfo::ProductName());
}

void TFormSplashScreen::ShowNow()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
    }
    show();
    raise();
    repaint();
    QCoreApplication::processEvents();
}

void TFormSplashScreen::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kSlateBlue);

    const int logoTop = (kHeight - kLogoSize) / 2 - 8;
    painter.drawPixmap(kMargin, logoTop, Artwork::LarkspanLogo(kLogoSize));

    const int textLeft = kMargin * 2 + kLogoSize;
    const int textWidth = kWidth - textLeft - kMargin;
    painter.setPen(Qt::white);

    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 2.6);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(textLeft, logoTop - 4, textWidth, 56), Qt::AlignLeft | Qt::AlignVCenter,
                     ProductInfo::ProductName());

    QFont line = font();
    line.setPointSizeF(line.pointSizeF() * 1.1);
    painter.setFont(line);
    painter.drawText(QRect(textLeft, logoTop + 56, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version ") + ProductInfo::VersionText());
    painter.drawText(QRect(textLeft, logoTop + 80, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     ProductInfo::MakerLine());

    painter.setFont(font());
    painter.drawText(QRect(kMargin, kHeight - 30, kWidth - 2 * kMargin, 20), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Creating main form..."));
}

} // namespace Larkspan
