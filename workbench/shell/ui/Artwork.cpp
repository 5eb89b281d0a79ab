#include "shell/ui/Artwork.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace Larkspan::Artwork {

// A larkspur spike: a stem with flowers growing smaller towards the top, on a
// rounded tile, with a signal arc that hints at networks.
QImage LarkspanLogoImage(int size, qreal ratio)
{
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    QLinearGradient tile(0, 0, 0, s);
    tile.setColorAt(0, QColor(72, 61, 139));
    tile.setColorAt(1, QColor(40, 30, 95));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);

    // Signal arcs, bottom left.
    QPen arc(QColor(255, 255, 255, 150), s * 0.035, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        const qreal r = s * 0.11 * i;
        painter.drawArc(QRectF(s * 0.14 - r, s * 0.86 - r, 2 * r, 2 * r), 0, 90 * 16);
    }

    // Stem.
    QPen stem(QColor(120, 200, 120), s * 0.03, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(stem);
    QPainterPath stemPath(QPointF(s * 0.58, s * 0.9));
    stemPath.cubicTo(QPointF(s * 0.56, s * 0.6), QPointF(s * 0.6, s * 0.35), QPointF(s * 0.57, s * 0.12));
    painter.drawPath(stemPath);

    // Flowers along the stem, largest at the bottom.
    painter.setPen(Qt::NoPen);
    constexpr int kFlowers = 5;
    for (int i = 0; i < kFlowers; ++i) {
        const qreal t = static_cast<qreal>(i) / (kFlowers - 1);
        const QPointF centre(s * (0.58 + (i % 2 == 0 ? -0.06 : 0.06)), s * (0.74 - 0.55 * t));
        const qreal radius = s * (0.11 - 0.06 * t);
        QRadialGradient petal(centre, radius);
        petal.setColorAt(0, QColor(230, 220, 255));
        petal.setColorAt(0.5, QColor(150, 130, 250));
        petal.setColorAt(1, QColor(106, 90, 205));
        painter.setBrush(petal);
        for (int p = 0; p < 5; ++p) {
            const qreal angle = (p * 72.0 - 90.0) * M_PI / 180.0;
            const QPointF offset(std::cos(angle) * radius * 0.55, std::sin(angle) * radius * 0.55);
            painter.drawEllipse(centre + offset, radius * 0.5, radius * 0.5);
        }
        painter.setBrush(QColor(255, 230, 120));
        painter.drawEllipse(centre, radius * 0.2, radius * 0.2);
    }
    return image;
}

QPixmap LarkspanLogo(int size)
{
    return QPixmap::fromImage(LarkspanLogoImage(size, qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0));
}

} // namespace Larkspan::Artwork
