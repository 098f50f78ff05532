#pragma once
// Reads sockets in batches at a steady pace. Datagrams that come after a quiet spell are read at
// once; after a read the next one waits for the pacing interval, so that a stream of thousands of
// datagrams a second costs a few hundred wake-ups instead of one each. A read that stopped at its
// limit is followed on the next turn of the event loop, so a flood is never left waiting. With no
// interval every ready call reads.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/timer.h"

namespace kyt::platform {

class ReadPacer {
 public:
  struct Outcome {
    std::size_t Read = 0;  // datagrams taken
    bool Full = false;     // the read stopped at its limit with more waiting
  };
  using ReadFunction = std::function<Outcome()>;

  ReadPacer(TimerFactory& timers, std::chrono::milliseconds interval, ReadFunction read);
  ~ReadPacer();
  ReadPacer(const ReadPacer&) = delete;
  ReadPacer& operator=(const ReadPacer&) = delete;

  // The ready handler of the sockets read.
  void DatagramsWaiting();

 private:
  void Read();

  std::chrono::milliseconds interval_;
  ReadFunction read_;
  std::unique_ptr<Timer> timer_;  // none without an interval
  bool reading_ = false;
  bool readyWhileReading_ = false;  // something handled during a read let the event loop run
};

}  // namespace kyt::platform
