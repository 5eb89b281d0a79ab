#include "shell/ui/PointerState.h"

#include <QCursor>
#include <QGuiApplication>

namespace Larkspan {

bool TSystemPointer::LeftButtonDown() const
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

QPoint TSystemPointer::Position() const
{
    return QCursor::pos();
}

} // namespace Larkspan
