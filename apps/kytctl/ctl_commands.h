#pragma once
// Runs one kytctl command against a started node collection. Waiting is done by a pump that lets
// the event loop run, so the same code serves real sockets and the in-memory network of the tests.
#include <functional>
#include <iosfwd>

#include "ctl_options.h"

namespace kyt {
class TKytBoxes;
}

namespace kyt::ctl {

enum ExitCode { ExitOk = 0, ExitBadInput = 2, ExitNotConfirmed = 3, ExitRefused = 4 };

struct Session {
  TKytBoxes& Boxes;
  // Lets events run until the condition holds or timeoutMs has passed; answers the condition.
  std::function<bool(const std::function<bool()>& condition, int timeoutMs)> WaitUntil;
  std::ostream& Out;
  std::ostream& Err;
};

int RunCommand(const Options& options, Session& session);

}  // namespace kyt::ctl
