#pragma once
// Waiting in kytctl: lets the Qt event loop handle sockets and timers until a condition holds.
#include <functional>

namespace kyt::ctl {

// Runs events until the condition holds or timeoutMs has passed; answers the condition. Sleeps
// while nothing is to be handled.
bool WaitWithEvents(const std::function<bool()>& condition, int timeoutMs);

}  // namespace kyt::ctl
