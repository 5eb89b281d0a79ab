#pragma once

#include <QPoint>

namespace Larkspan {

// Where the mouse pointer is and whether its left button is down, as seen by
// the program. Tests replace it with a scripted pointer.
class IPointerState {
public:
    virtual ~IPointerState() = default;
    virtual bool LeftButtonDown() const = 0;
    virtual QPoint Position() const = 0;
};

// The real pointer.
class TSystemPointer final : public IPointerState {
public:
    bool LeftButtonDown() const override;
    QPoint Position() const override;
};

} // namespace Larkspan
