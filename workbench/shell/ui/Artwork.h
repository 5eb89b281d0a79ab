#pragma once

#include <QPixmap>

// The product's picture, drawn in code so it scales to any size and needs no
// image files.
namespace Larkspan::Artwork {

QPixmap LarkspanLogo(int size);

} // namespace Larkspan::Artwork
