#pragma once
// Runs one kytctl command against a started node collection. Waiting is done by a pump that lets
// the event loop run, so the same code serves real sockets and the in-memory network of the tests.
#include <functional>
#include <iosfwd>
#include <vector>

#include "ctl_options.h"

namespace kyt {
class TCustomKytBox;
class TKytBoxes;
namespace platform {
class TimerFactory;
}
}  // namespace kyt

namespace kyt::ctl {

enum ExitCode { ExitOk = 0, ExitBadInput = 2, ExitNotConfirmed = 3, ExitRefused = 4 };

struct Session {
  TKytBoxes& Boxes;
  // Lets events run until the condition holds or timeoutMs has passed; answers the condition.
  std::function<bool(const std::function<bool()>& condition, int timeoutMs)> WaitUntil;
  std::ostream& Out;
  std::ostream& Err;
  // import: where the answer to its question is read, and the timers of its sequencer
  std::istream* In = nullptr;
  platform::TimerFactory* Timers = nullptr;
};

int RunCommand(const Options& options, Session& session);

// The collection's nodes, in child order.
std::vector<TCustomKytBox*> ListedNodes(TKytBoxes& boxes);
// How long to listen to hear every live node once: one status period of the nodes and a margin.
int StatusWindowMs(const Options& options);

}  // namespace kyt::ctl
