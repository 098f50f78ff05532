#pragma once
// A unicast target of an output wrapper: one block of the wrapper's In area also goes to this
// address whenever the wrapper sends that block.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/vorn_object.h"
#include "platform/ipv4_address.h"

namespace kyt {

// Field ids of a target.
inline constexpr int TargetField_Enabled = 1;  // FK_Bool
inline constexpr int TargetField_Ip = 1;       // FK_Text
inline constexpr int TargetField_Block = 1;    // FK_ByteKind: the 0-based block index
inline constexpr int TargetField_Value1 = 1;   // FK_Word, kept only
inline constexpr int TargetField_Value2 = 2;   // FK_Word, kept only

class TDmxTarget : public TVornObject {
 public:
  TDmxTarget();

  // 0.0.0.0: no target.
  platform::Ipv4Address Ip() const { return ip_; }
  void SetIp(platform::Ipv4Address ip);
  std::uint8_t BlockIndex() const { return blockIndex_; }
  void SetBlockIndex(std::uint8_t index);
  bool Enabled() const { return enabled_ != 0; }
  void SetEnabled(bool on);

  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override;
  // "IP": the dotted address; "Source": "DmxBlock." and the block's number.
  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0,
                           std::int32_t number = 0) override;
  // "IP" takes a dotted address, or an empty text for none; text that does not read as an address
  // is refused, so that a typing error never becomes a broadcast or other unintended address.
  bool ValidateFieldChange(bool increment, TSFieldKind kind, const void* value, std::int32_t fieldId) override;
  void SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) override;
  // "Source" offers the names of the blocks in the owning wrapper's In area.
  TChoiceList GetFieldItems(TSFieldKind kind, std::int32_t fieldId) override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;

  void StoreFields(TSWriter& writer) override;
  void LoadFields(TSReader& reader) override;
  // "Enabled", "Ip" (dotted) and "Block" after the name.
  void SaveToStore(TValueStore& store, const std::string& section) override;
  void LoadFromStore(TValueStore& store, const std::string& section) override;

 private:
  std::uint16_t value2_ = 0;
  std::uint16_t value1_ = 0;
  platform::Ipv4Address ip_;
  std::uint8_t blockIndex_ = 0;
  std::uint8_t enabled_ = 0;  // field storage: 0 or 1
};

// The address an "IP" text stands for: 0.0.0.0 (no target) for an empty text, none for text that is
// not a dotted IPv4 address.
std::optional<platform::Ipv4Address> ReadTargetAddress(std::string_view text);

}  // namespace kyt
