#pragma once
// Runs `kytctl dmx send` and `kytctl dmx listen` through the protocol objects the window uses, on
// whatever network the session gives: real sockets in the program, the in-memory network in tests.
#include <functional>
#include <iosfwd>

#include "dmx_options.h"
#include "ethernet_dmx/dmx_ether_protocol.h"

namespace kyt::ctl {

// Exit codes of the dmx commands.
enum DmxExit { DmxExitOk = 0, DmxExitBadInput = 2, DmxExitNoSockets = 3 };

struct DmxSession {
  TEtherNetwork Network;
  // Lets events run until the condition holds or timeoutMs has passed; answers the condition.
  std::function<bool(const std::function<bool()>& condition, int timeoutMs)> WaitUntil;
  std::ostream& Out;
  std::ostream& Err;
};

int RunDmxCommand(const DmxOptions& options, DmxSession& session);

}  // namespace kyt::ctl
