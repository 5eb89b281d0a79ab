#pragma once

namespace Larkspan {

class TMain;

// Makes the packet list of each socket tool, all sharing one payload pool
// whose budget follows the program settings, and hands them to the window,
// which frees them when it closes.
void CreatePacketLists(TMain& main);

} // namespace Larkspan
