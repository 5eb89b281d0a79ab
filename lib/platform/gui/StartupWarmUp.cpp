#include "platform/gui/StartupWarmUp.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

namespace Platform {

TStartupWarmUp::TStartupWarmUp()
    : m_fonts([] { FcInit(); })
{
}

TStartupWarmUp::~TStartupWarmUp()
{
    m_fonts.join();
    if (m_images.joinable()) {
        m_images.join();
    }
}

void TStartupWarmUp::LoadImagePlugins()
{
    if (m_images.joinable()) {
        return;
    }
    m_images = std::thread([] {
        // Bytes of no known format: the reader asks every plug-in whether it
        // can read them, which loads them all.
        QByteArray bytes(8, '\0');
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        (void)reader.canRead();
    });
}

} // namespace Platform
