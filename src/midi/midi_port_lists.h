#pragma once
// The lists of MIDI ports: one port per device of the system, its index as DeviceId and the
// device's name as its name, filled when the program starts and again when asked.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "midi/midi_platform.h"
#include "network_object/vornnet_object.h"

namespace kyt {

class tCustomMidiPort;

class TMidiPortList : public TVornnetObject {
 public:
  TMidiPortList();

  // Makes one port per device. While the devices are the same ones, in the same order, the ports
  // stay as they are (open ones open); otherwise every device port is replaced, open ones closed
  // first. Ports of other hardware in the list (IsSystemDevice false) stay, after the device ports.
  void Fill(const TMidiPlatform& platform);
  std::int32_t PortCount() const { return std::max(SubCount(), 0); }
  tCustomMidiPort* Port(std::int32_t index) const;

  std::string GetCaption() override { return GetName(); }
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  // Ports come from the system only: none is inserted or deleted by hand.
  std::int32_t CanDo(std::int32_t operation, TVornObject* object = nullptr, std::int32_t a = 0,
                     std::int32_t depth = 0) override;

 protected:
  virtual std::vector<std::string> DeviceNames(platform::MidiBackend& backend) const = 0;
  virtual tCustomMidiPort* NewPort() const = 0;
};

class TMidiInPorts final : public TMidiPortList {
 public:
  TMidiInPorts();

 protected:
  std::vector<std::string> DeviceNames(platform::MidiBackend& backend) const override;
  tCustomMidiPort* NewPort() const override;
};

class TMidiOutPorts final : public TMidiPortList {
 public:
  TMidiOutPorts();

 protected:
  std::vector<std::string> DeviceNames(platform::MidiBackend& backend) const override;
  tCustomMidiPort* NewPort() const override;
};

}  // namespace kyt
