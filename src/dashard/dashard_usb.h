#pragma once
// A DasHard USB DMX interface: one output universe, sent to the interface about thirty times a
// second by a worker thread through the interface's driver library. The worker also finds out
// whether the interface is there: a failed send or a missing presence answer reports it not
// detected, and while it is not detected the worker keeps asking for it.
#include <chrono>
#include <cstdint>
#include <memory>

#include "connections/dmx_adapter.h"
#include "dmx/dmx_block.h"

namespace kyt {

namespace platform {
class Clock;
class DasHardDriver;
class Dispatcher;
}  // namespace platform
class TVThread;

inline constexpr std::int32_t DasHardUsbTypeId = 607;

inline constexpr std::int32_t DasHardSendCommand = 4;
inline constexpr std::int32_t DasHardPresenceCommand = 5;
inline constexpr std::int32_t DasHardPresentAnswer = 1023;
// Interfaces looked for when the library is loaded.
inline constexpr std::uint8_t DasHardMaxInterfaces = 8;

// The library's commands for interface i are i * 100 + the command number.
constexpr std::int32_t DasHardCommandNumber(std::uint8_t index, std::int32_t command) { return index * 100 + command; }

// Asks the library whether interface `index` is there.
bool DasHardInterfacePresent(platform::DasHardDriver& driver, std::uint8_t index);

class TDasHardUSB : public TDmxAdapter {
 public:
  // What the adapter needs from the program; set before Start, outlives the adapter.
  struct Services {
    std::shared_ptr<platform::DasHardDriver> Driver;  // none: no interface, nothing is sent
    platform::Dispatcher* MainThread = nullptr;       // where the worker's findings are applied
    const platform::Clock* Clock = nullptr;           // times each send
  };

  static constexpr std::chrono::milliseconds FramePeriod{33};
  static constexpr std::chrono::milliseconds IdlePeriod{50};
  static constexpr std::chrono::milliseconds SlowSendPause{10};

  TDasHardUSB();
  ~TDasHardUSB() override;

  void SetServices(Services services) { services_ = std::move(services); }
  std::uint8_t InterfaceIndex() const { return interfaceIndex_; }
  void SetInterfaceIndex(std::uint8_t index) { interfaceIndex_ = index; }

  // Creates the one-block In area and starts the output worker.
  void Start() override;
  // One pass of the output worker: when detected and the block is enabled, send its slots and
  // check that the interface is still there; when the block is enabled but the interface is not
  // detected, look for it. Answers the pause before the next pass. Runs on the worker; touches
  // the object tree only on the main thread.
  std::chrono::milliseconds OutputPass();

  // The owner's tick is ignored: the worker does the work.
  void Dispatch(TObjectMessage& message) override;
  void BeforeDestruction() override;

 private:
  // What the worker needs from the tree for one pass, copied on the main thread.
  struct PassInput {
    bool Send = false;
    bool Detected = false;
    TDmxBlock::Levels Slots{};
  };

  PassInput ReadPassInput();
  void ReportDetected(bool detected);

  Services services_;
  std::uint8_t interfaceIndex_ = 0;
  std::unique_ptr<TVThread> worker_;
};

}  // namespace kyt
