#pragma once

#include <functional>

namespace Larkspan {

class IBusyWindow;
class IShell;

// Opens the busy window "Conecting to server" (for a tool whose engine makes
// the connection on a thread of its own and says when it is over).
void OpenConnectingWindow(IBusyWindow& busy);

// `ConnectingServer`: runs a connect attempt on a thread of its own under the
// busy window "Conecting to server", so the window keeps drawing while the
// attempt waits; returns once the attempt is over and the busy window closed.
// User-interface thread.
void ConnectingServer(IShell& shell, const std::function<void()>& attempt);

} // namespace Larkspan
