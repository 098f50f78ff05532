#pragma once
// The main window's Ethernet outputs: the "Ethernet Output/Input" object with its wrappers, read
// from the user's file (or, the first time, one wrapper for the pool), opened on the window's
// network, linked with the node collection through the pool, given the owner's tick once a
// second, and written back whenever a wrapper comes or goes and when the window closes.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ethernet_dmx/dmx_ether_protocol.h"

namespace kyt {

namespace platform {
class Timer;
class TimerFactory;
}  // namespace platform

class TDmxEtherOutputs;
class TKytBoxes;
class TKytPoolLink;

class TWindowOutputs {
 public:
  using Report = std::function<void(const std::string& message)>;

  // Makes the outputs (not yet opened) and links the pool with the collection, which must outlive this.
  TWindowOutputs(TKytBoxes& boxes, const TEtherNetwork& network, platform::TimerFactory& timers,
                 std::optional<std::filesystem::path> file, Report report);
  // Writes the outputs back.
  ~TWindowOutputs();
  TWindowOutputs(const TWindowOutputs&) = delete;
  TWindowOutputs& operator=(const TWindowOutputs&) = delete;

  // The outputs object; the window puts it in its tree, which then owns it.
  TDmxEtherOutputs& Outputs() const { return *outputs_; }
  // Opens every wrapped protocol; one whose sockets fail is reported by name.
  void Open();
  // Writes the outputs to the file; failures are reported.
  void Save();

 private:
  void LinkPool();

  TDmxEtherOutputs* outputs_;  // owned by the window's tree
  std::optional<std::filesystem::path> file_;
  Report report_;
  std::unique_ptr<TKytPoolLink> poolLink_;
  std::unique_ptr<platform::Timer> tick_;
};

}  // namespace kyt
