#pragma once
// The output wrapper for ShowNet: every transmission goes to its broadcast address, which defaults
// to the broadcast address of the network's interface.
#include <cstdint>
#include <string>

#include "ethernet_dmx/ether_output_protocol.h"
#include "platform/ipv4_address.h"

namespace kyt {

inline constexpr int ShownetOutputField_BroadcastIp = 1;  // FK_Text

class TShownetOutput final : public TEtherOutputProtocol {
 public:
  platform::Ipv4Address OutputIp() const { return outputIp_; }
  void SetOutputIp(platform::Ipv4Address address);
  // The broadcast address of the wrapped protocol's network interface.
  void UseDefaultOutputIp();

  // The wrapper's send with the broadcast address as target.
  void SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t targetAddress) override;

  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0,
                           std::int32_t number = 0) override;
  // "Broadcast IP" takes only a dotted address; anything else is refused.
  bool ValidateFieldChange(bool increment, TSFieldKind kind, const void* value, std::int32_t fieldId) override;
  void SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;

  // "Output Ip" as an integer; without it, the default broadcast address.
  void LoadSettings(platform::RegistryKey& key) override;
  void SaveSettings(platform::RegistryKey& key) override;
  // "OutputIp" as a dotted text; without a readable one, the default broadcast address.
  void SaveToStore(TValueStore& store, const std::string& section) override;
  void LoadFromStore(TValueStore& store, const std::string& section) override;
  void StoreFields(TSWriter& writer) override;
  void LoadFields(TSReader& reader) override;

 private:
  platform::Ipv4Address outputIp_ = platform::Ipv4Address::LimitedBroadcast();
};

}  // namespace kyt
