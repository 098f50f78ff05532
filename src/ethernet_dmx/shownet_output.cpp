/*
 * Sends ShowNet DMX blocks to one stored IPv4 address rather than to whatever target the caller
 * passes. The address starts as the limited broadcast and is replaced by the input object's
 * default broadcast when no saved value can be read. The address can be edited as the "Broadcast
 * IP" text field. It is kept in three forms: as an integer in the registry, as dotted text in the
 * value store, and as a raw 32-bit value in object streams. Each load and save calls the base
 * class first, so the address always follows the inherited data.
 */
#include "ethernet_dmx/shownet_output.h"

#include "ethernet_dmx/dmx_ether_protocol.h"
#include "model/object_stream.h"
#include "model/value_store.h"
#include "platform/registry.h"

namespace kyt {

void TShownetOutput::SetOutputIp(platform::Ipv4Address address) {
  // An unchanged address returns early, so no change notification goes out.
  if (address == outputIp_) return;
  outputIp_ = address;
  // Reports a general change with no particular field kind, so anything shown from this object can
  // refresh.
  FieldChanged(FK_Undefined, 0, false);
}

void TShownetOutput::UseDefaultOutputIp() {
  // Without an input object there is no default to take, and the current address stays.
  if (InputObject()) SetOutputIp(InputObject()->DefaultBroadcast());
}

// The caller's target address is ignored: every block goes to outputIp_.
void TShownetOutput::SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t) {
  TEtherOutputProtocol::SendBlock(area, blockIndex, outputIp_.ToUint32());
}

std::string TShownetOutput::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t number) {
  if (kind == FK_Text && fieldId == ShownetOutputField_BroadcastIp) return outputIp_.ToString();
  return TEtherOutputProtocol::GetFieldText(kind, fieldId, a, number);
}

bool TShownetOutput::ValidateFieldChange(bool increment, TSFieldKind kind, const void* value, std::int32_t fieldId) {
  // Only typed text is checked here; stepping and other fields go to the base class. Text that
  // does not parse as an address refuses the change.
  if (!increment && value && kind == FK_Text && fieldId == ShownetOutputField_BroadcastIp)
    return platform::Ipv4Address::Parse(*static_cast<const std::string*>(value)).has_value();
  return TEtherOutputProtocol::ValidateFieldChange(increment, kind, value, fieldId);
}

void TShownetOutput::SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) {
  if (kind == FK_Text && fieldId == ShownetOutputField_BroadcastIp) {
    // A null value or unparsable text leaves the address as it was, without a notification.
    if (!value) return;
    if (const auto address = platform::Ipv4Address::Parse(*static_cast<const std::string*>(value)))
      SetOutputIp(*address);
    return;
  }
  TEtherOutputProtocol::SetField(kind, fieldId, broadcast, value);
}

int TShownetOutput::GetParamDefs(TLParamDef& list, const TParamsOpt& options) {
  // The base count becomes the index of its last definition, and the count returned is that index
  // plus one.
  int last = TEtherOutputProtocol::GetParamDefs(list, options) - 1;
  AddParamDefNext(list, last, FK_Text, ShownetOutputField_BroadcastIp, "Broadcast IP", 120, PO_NodeColumn);
  return last + 1;
}

void TShownetOutput::LoadSettings(platform::RegistryKey& key) {
  TEtherOutputProtocol::LoadSettings(key);
  if (const auto stored = key.ReadInteger("Output Ip")) {
    outputIp_ = platform::Ipv4Address(static_cast<std::uint32_t>(*stored));
  } else {
    UseDefaultOutputIp();
  }
}

void TShownetOutput::SaveSettings(platform::RegistryKey& key) {
  TEtherOutputProtocol::SaveSettings(key);
  key.WriteInteger("Output Ip", static_cast<std::int32_t>(outputIp_.ToUint32()));
}

void TShownetOutput::SaveToStore(TValueStore& store, const std::string& section) {
  TEtherOutputProtocol::SaveToStore(store, section);
  store.WriteString(section, "OutputIp", outputIp_.ToString());
}

void TShownetOutput::LoadFromStore(TValueStore& store, const std::string& section) {
  TEtherOutputProtocol::LoadFromStore(store, section);
  // An empty or unreadable entry falls back to the default broadcast.
  if (const auto stored = platform::Ipv4Address::Parse(store.ReadString(section, "OutputIp", ""))) {
    outputIp_ = *stored;
  } else {
    UseDefaultOutputIp();
  }
}

void TShownetOutput::StoreFields(TSWriter& writer) {
  TEtherOutputProtocol::StoreFields(writer);
  writer.WriteValue(outputIp_.ToUint32());
}

void TShownetOutput::LoadFields(TSReader& reader) {
  TEtherOutputProtocol::LoadFields(reader);
  // Reads in the order StoreFields writes: the base fields first, then the address.
  outputIp_ = platform::Ipv4Address(reader.ReadValue<std::uint32_t>());
}

}  // namespace kyt
