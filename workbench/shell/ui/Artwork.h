#pragma once

#include <QImage>
#include <QPixmap>

// The product's picture, drawn in code so it scales to any size and needs no
// image files.
namespace Larkspan::Artwork {

QPixmap LarkspanLogo(int size);
// The same as an image at the given device pixel ratio; safe on any thread.
QImage LarkspanLogoImage(int size, qreal ratio);

} // namespace Larkspan::Artwork
