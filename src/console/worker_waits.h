#pragma once
// How the console link's workers wait: a gate that suspends and resumes a worker between passes,
// and a mailbox wait that notices the stop signal within LinkTiming::StopCheckMs. Safe from any
// thread.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "notify/mailbox.h"
#include "notify/stop_signal.h"

namespace kyt::console {

// A worker's suspend switch. A worker waits for it at the start of each pass, so suspending takes
// effect once the pass in progress ends.
class RunGate {
 public:
  explicit RunGate(bool open) : open_(open) {}

  void Suspend();
  void Resume();
  bool IsOpen() const;
  // Waits up to ms for the gate to be open; answers whether it is.
  bool WaitOpen(int ms);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_;
};

// Takes one message from the box into `message`, waiting up to timeoutMs (negative: without limit)
// in slices of sliceMs, and giving up once `stop` is set.
bool TakeMail(TVMailBox& box, void* message, int timeoutMs, const TStopSignal& stop, int sliceMs);

}  // namespace kyt::console
