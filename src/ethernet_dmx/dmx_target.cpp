/*
 * Implements a single unicast target: an IPv4 address, a block index and an enabled switch that
 * the output wrapper checks when it sends a block. The fields are reached through the generic
 * field interface. The IP and block are handled here, and everything else goes to TVornObject.
 * Three of the field ids share the value 1 and are told apart by their kind. The IP text goes
 * through ReadTargetAddress both when it is validated and when it is set, so unreadable text is
 * refused or ignored. Values persist to a binary stream and to a named value store.
 */
#include "ethernet_dmx/dmx_target.h"


#include "connections/connection.h"
#include "dmx/dmx_area.h"
#include "model/object_stream.h"
#include "model/value_store.h"

namespace kyt {
namespace {

const std::string BlockNamePrefix = "DmxBlock.";

// The In area of the wrapper the target belongs to.
TDmxArea* WrapperInArea(const TVornObject& target) {
  // A target that does not sit in a connection has no In area, which leaves the block choice list
  // empty.
  const auto* wrapper = dynamic_cast<const TConnection*>(target.Owner());
  return wrapper ? wrapper->InArea() : nullptr;
}

}  // namespace

std::optional<platform::Ipv4Address> ReadTargetAddress(std::string_view text) {
  if (text.empty()) return platform::Ipv4Address();
  return platform::Ipv4Address::Parse(text);
}

TDmxTarget::TDmxTarget() { SetName("DMX Target"); }

void TDmxTarget::SetIp(platform::Ipv4Address ip) {
  // Returning early keeps an unchanged address from sending a change notice.
  if (ip == ip_) return;
  ip_ = ip;
  FieldChanged(FK_Undefined, 0, false);
}

void TDmxTarget::SetBlockIndex(std::uint8_t index) { SetField(FK_ByteKind, TargetField_Block, false, &index); }

void TDmxTarget::SetEnabled(bool on) {
  // enabled_ is a byte field, so the bool is passed as 0 or 1.
  const std::uint8_t value = on ? 1 : 0;
  SetField(FK_Bool, TargetField_Enabled, false, &value);
}

void* TDmxTarget::FieldAddress(TSFieldKind kind, std::int32_t fieldId) {
  switch (kind) {
    case FK_Bool:
      if (fieldId == TargetField_Enabled) return &enabled_;
      break;
    case FK_ByteKind:
      if (fieldId == TargetField_Block) return &blockIndex_;
      break;
    case FK_Word:
      if (fieldId == TargetField_Value1) return &value1_;
      if (fieldId == TargetField_Value2) return &value2_;
      break;
    default:
      break;
  }
  return TVornObject::FieldAddress(kind, fieldId);
}

std::string TDmxTarget::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t number) {
  if (kind == FK_Text && fieldId == TargetField_Ip) return ip_.ToString();
  // Blocks are shown numbered from 1: index 0 reads as DmxBlock.1.
  if (kind == FK_ByteKind && fieldId == TargetField_Block) return BlockNamePrefix + std::to_string(blockIndex_ + 1);
  return TVornObject::GetFieldText(kind, fieldId, a, number);
}

bool TDmxTarget::ValidateFieldChange(bool increment, TSFieldKind kind, const void* value, std::int32_t fieldId) {
  // Only a direct text edit of the IP is checked here; increments and null values go to the base
  // class.
  if (!increment && value && kind == FK_Text && fieldId == TargetField_Ip)
    return ReadTargetAddress(*static_cast<const std::string*>(value)).has_value();
  return TVornObject::ValidateFieldChange(increment, kind, value, fieldId);
}

void TDmxTarget::SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) {
  if (kind == FK_Text && fieldId == TargetField_Ip) {
    // Text that does not read as an address is dropped, leaving the current address, for callers
    // that skip ValidateFieldChange.
    if (!value) return;
    if (const auto address = ReadTargetAddress(*static_cast<const std::string*>(value))) SetIp(*address);
    return;
  }
  TVornObject::SetField(kind, fieldId, broadcast, value);
}

TChoiceList TDmxTarget::GetFieldItems(TSFieldKind kind, std::int32_t fieldId) {
  if (kind != FK_ByteKind || fieldId != TargetField_Block) return TVornObject::GetFieldItems(kind, fieldId);
  TChoiceList items;
  if (TDmxArea* area = WrapperInArea(*this)) {
    // Stops at index 255 because blockIndex_ is a byte, so at most 256 entries are offered.
    for (std::int32_t i = 0; i < area->BlockCount() && i <= 0xFF; ++i)
      items.push_back({area->Block(i)->GetName(), i, area->Block(i)});
  }
  return items;
}

int TDmxTarget::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  int last = 0;
  AddParamDef(list, last, FK_Bool, TargetField_Enabled, "E", 20, PO_CheckImage | PO_NodeColumn);
  // The hint goes on the definition just added, at index last.
  list[last].Hint = "Enabled";
  AddParamDefNext(list, last, FK_Text, 0, "Name", 120, PO_NodeColumn);
  AddParamDefNext(list, last, FK_Text, TargetField_Ip, "IP", 120, PO_NodeColumn);
  AddParamDefNext(list, last, FK_ByteKind, TargetField_Block, "Source", 120, PO_NodeColumn);
  return last + 1;
}

void TDmxTarget::StoreFields(TSWriter& writer) {
  TVornObject::StoreFields(writer);
  // This order is the stream layout and must match LoadFields.
  writer.WriteValue(value2_);
  writer.WriteValue(value1_);
  writer.WriteValue(ip_.ToUint32());
  writer.WriteValue(blockIndex_);
  writer.WriteValue(enabled_);
}

void TDmxTarget::LoadFields(TSReader& reader) {
  TVornObject::LoadFields(reader);
  value2_ = reader.ReadValue<std::uint16_t>();
  value1_ = reader.ReadValue<std::uint16_t>();
  ip_ = platform::Ipv4Address(reader.ReadValue<std::uint32_t>());
  blockIndex_ = reader.ReadValue<std::uint8_t>();
  // Any nonzero byte reads as enabled and is normalised to 1.
  enabled_ = reader.ReadValue<std::uint8_t>() != 0 ? 1 : 0;
}

void TDmxTarget::SaveToStore(TValueStore& store, const std::string& section) {
  TVornObject::SaveToStore(store, section);
  store.WriteBool(section, "Enabled", Enabled());
  store.WriteString(section, "Ip", ip_.ToString());
  store.WriteInteger(section, "Block", blockIndex_);
}

void TDmxTarget::LoadFromStore(TValueStore& store, const std::string& section) {
  TVornObject::LoadFromStore(store, section);
  enabled_ = store.ReadBool(section, "Enabled", false) ? 1 : 0;
  // A stored address that does not read as one leaves no target rather than a wrong one.
  ip_ = ReadTargetAddress(store.ReadString(section, "Ip", "")).value_or(platform::Ipv4Address());
  const std::int32_t block = store.ReadInteger(section, "Block", 0);
  // An out-of-range block falls back to 0, so a stored 300 loads as index 0 rather than wrapping
  // to 44.
  blockIndex_ = block >= 0 && block <= 0xFF ? static_cast<std::uint8_t>(block) : 0;
}

}  // namespace kyt
