#pragma once

#include "shell/FormPlacement.h"

#include <QString>

class QWidget;

// A top-level window's placement kept in "form.ini", in a section named after
// the window's object name.
namespace Larkspan::FormState {

// The window's present placement, in device pixels.
TFormPlacement CurrentPlacement(const QWidget& form);

// Gives the window a stored placement: scaled to the present display scale,
// moved into the work area of the screen it lands on (the nearest screen when
// it lands on none), normal or maximised with its bounds to go back to.
void ApplyPlacement(QWidget& form, const TFormPlacement& stored);

// `LoadFormState`: applies the placement stored in `path` when the file
// exists. Raises when it exists but cannot be read.
void LoadFormState(QWidget& form, const QString& path);
// `SaveFormState`: writes the placement into `path`, keeping the rest of the
// file. Raises when it cannot be written.
void SaveFormState(const QWidget& form, const QString& path);

} // namespace Larkspan::FormState
