#pragma once
// The "MIDI" row: the system's MIDI inputs and outputs as two port lists. Without a MIDI system its
// caption says why in one line, and its lists stay empty; "Refresh" lists the devices again.
#include <string>

#include "midi/midi_platform.h"
#include "model/vorn_object.h"

namespace kyt {

class TMidiInPorts;
class TMidiOutPorts;

inline constexpr const char* MidiDevicesName = "MIDI";

class TMidiDevices : public TVornObject {
 public:
  TMidiDevices();

  // Lists the devices of the platform's backend.
  void Start(const TMidiPlatform& platform);
  void Refresh();
  TMidiInPorts& Inputs() const { return *inputs_; }
  TMidiOutPorts& Outputs() const { return *outputs_; }
  // Empty while MIDI devices can be reached, else why not.
  std::string Unavailable() const;

  std::string GetCaption() override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  std::int32_t CanDo(std::int32_t operation, TVornObject* object = nullptr, std::int32_t a = 0,
                     std::int32_t depth = 0) override;
  // Menu kind 1: "Refresh".
  void BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                 std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth = 0) override;
  void HandleMenuCommand(TVornMenuItem& item) override;

 private:
  TMidiPlatform platform_;
  TMidiInPorts* inputs_;    // owned as a sub-object
  TMidiOutPorts* outputs_;  // owned as a sub-object
};

}  // namespace kyt
