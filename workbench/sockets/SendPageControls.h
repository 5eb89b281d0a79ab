#pragma once

#include <QString>

namespace Larkspan {

// What a project keeps of a socket tab's send page: the editor's text, its
// colouring scheme (a stored scheme name; empty keeps the editor's own) and
// the "Hex" switch.
struct TSendPageControls {
    QString Text;
    QString Scheme;
    bool Hex = false;
};

} // namespace Larkspan
