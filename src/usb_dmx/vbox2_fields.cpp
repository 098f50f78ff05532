// The box's fields, its stream record and its registry values.
#include "model/object_stream.h"
#include "platform/registry.h"
#include "usb_dmx/usb_dmx_type_ids.h"
#include "usb_dmx/vbox2.h"

namespace kyt {
namespace {

// Maps the box's field ids to its members, applies field writes, and saves its flags and identity
// both to registry values and to the object stream, deferring to TDmxAdapter for anything it does
// not handle itself. Bool writes to the bypass and termination fields go through SetBypass or
// SetTermination and then Changed, and are never passed to the base. A write to text field 0 also
// sends the name returned by GetName to the box. StoreFields and LoadFields share one fixed byte
// order after the base record. LoadFields also derives boxNumber_ and the model instead of reading
// them. TerminationFields is one termination field id per port up to box_wire::PortLimit.
constexpr int TerminationFields = static_cast<int>(box_wire::PortLimit);

// Packs every step-th flag into one bit each, so flag i lands on bit i / step and a nonzero flag
// counts as set.
std::int32_t Mask(const std::array<std::uint8_t, box_wire::PortLimit>& flags, std::size_t step) {
  std::int32_t mask = 0;
  // Example with step 2 and flags {1, 1, 0, 0}: only indices 0 and 2 are read, so bit 0 is 1 and
  // bit 1 is 0, giving 1. The second flag of each pair is never looked at.
  for (std::size_t i = 0; i < flags.size(); i += step) mask |= (flags[i] != 0 ? 1 : 0) << (i / step);
  return mask;
}

}  // namespace

// Hands out the member's address for the given kind and id, so a caller can read or write the
// field in place.
void* TVbox2::FieldAddress(TSFieldKind kind, std::int32_t fieldId) {
  switch (kind) {
    case FK_Bool:
      if (fieldId == BoxField_BypassFrom1) return &bypass_[0];
      // Each bypass field exposes only the first flag of its pair; bypass_[1] and bypass_[3] have
      // no field of their own.
      if (fieldId == BoxField_BypassFrom3) return &bypass_[2];
      // Termination ids are contiguous, so for example BoxField_Termination1 + 2 maps to
      // termination_[2].
      if (fieldId >= BoxField_Termination1 && fieldId < BoxField_Termination1 + TerminationFields)
        return &termination_[static_cast<std::size_t>(fieldId - BoxField_Termination1)];
      break;
    case FK_Byte:
      if (fieldId == BoxField_HelloByte) return &helloByte_;
      break;
    case FK_Word:
      if (fieldId == BoxField_BoxNumber) return &boxNumber_;
      if (fieldId == BoxField_ManufacturerId) return &manufacturerId_;
      if (fieldId == BoxField_ProductId) return &productId_;
      if (fieldId == BoxField_Revision) return &revision_;
      break;
    default:
      break;
  }
  // Every id or kind not matched above, including a matched kind with an unknown id, is left to
  // the adapter.
  return TDmxAdapter::FieldAddress(kind, fieldId);
}

void TVbox2::SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) {
  // A null value, or any kind other than bool, skips this block and goes straight to the base.
  if (value && kind == FK_Bool) {
    // The bool is read as a single byte, and any nonzero byte counts as on.
    const bool on = *static_cast<const std::uint8_t*>(value) != 0;
    if (fieldId == BoxField_BypassFrom1 || fieldId == BoxField_BypassFrom3) {
      // BoxField_BypassFrom1 passes 2 and BoxField_BypassFrom3 passes 4. Returning here keeps the
      // base from seeing the write.
      SetBypass(fieldId == BoxField_BypassFrom1 ? 2 : 4, on);
      return Changed();
    }
    if (fieldId >= BoxField_Termination1 && fieldId < BoxField_Termination1 + TerminationFields) {
      // Turns the field id into a 1-based port number, so BoxField_Termination1 becomes port 1.
      SetTermination(fieldId - BoxField_Termination1 + 1, on);
      return Changed();
    }
  }
  TDmxAdapter::SetField(kind, fieldId, broadcast, value);
  // The set-name command is written only after the base has handled the write, and it is built
  // from GetName() rather than from value.
  if (value && kind == FK_Text && fieldId == 0) {
    Write(box_wire::SetNameCommand(GetName()));
    Changed();
  }
}

void TVbox2::LoadSettings(platform::RegistryKey& key) {
  TDmxAdapter::LoadSettings(key);
  // ReadInteger yields nothing when the value is absent, and the current flags are then left as
  // they were.
  if (const auto mask = key.ReadInteger("Termination")) {
    // Bit i of the mask sets termination_[i]. This is the layout that SaveSettings writes with a
    // step of 1.
    for (std::size_t i = 0; i < termination_.size(); ++i) termination_[i] = (*mask >> i & 1) != 0 ? 1 : 0;
  }
  if (const auto mask = key.ReadInteger("Bypass")) {
    // Bit 0 sets both flags of the first pair and bit 1 both flags of the second, which undoes
    // Mask(bypass_, 2).
    bypass_[0] = bypass_[1] = (*mask & 1) != 0 ? 1 : 0;
    bypass_[2] = bypass_[3] = (*mask & 2) != 0 ? 1 : 0;
  }
}

void TVbox2::SaveSettings(platform::RegistryKey& key) {
  TDmxAdapter::SaveSettings(key);
  key.WriteInteger("Termination", Mask(termination_, 1));
  key.WriteInteger("Bypass", Mask(bypass_, 2));
}

// Everything written here must stay in the order LoadFields reads it, because the stream carries
// no tags or lengths.
void TVbox2::StoreFields(TSWriter& writer) {
  TDmxAdapter::StoreFields(writer);
  writer.WriteValue<std::uint8_t>(portCount_);
  for (std::uint8_t flag : termination_) writer.WriteValue<std::uint8_t>(flag);
  for (std::uint8_t flag : bypass_) writer.WriteValue<std::uint8_t>(flag);
  // The three status flags go out as one byte each, 1 or 0.
  writer.WriteValue<std::uint8_t>(Valid() ? 1 : 0);
  writer.WriteValue<std::uint8_t>(HelloAnswered() ? 1 : 0);
  writer.WriteValue<std::uint8_t>(InfoReceived() ? 1 : 0);
  writer.WriteValue<std::uint16_t>(manufacturerId_);
  writer.WriteValue<std::uint16_t>(productId_);
  writer.WriteValue<std::uint16_t>(revision_);
  writer.WriteValue<std::uint8_t>(helloByte_);
  for (std::uint32_t half : serial_) writer.WriteValue<std::uint32_t>(half);
}

void TVbox2::LoadFields(TSReader& reader) {
  TDmxAdapter::LoadFields(reader);
  // The port count goes through SetPortCount rather than being assigned directly.
  SetPortCount(reader.ReadValue<std::uint8_t>());
  for (std::uint8_t& flag : termination_) flag = reader.ReadValue<std::uint8_t>() != 0 ? 1 : 0;
  for (std::uint8_t& flag : bypass_) flag = reader.ReadValue<std::uint8_t>() != 0 ? 1 : 0;
  // The status flags are atomics and are published with release stores.
  valid_.store(reader.ReadValue<std::uint8_t>() != 0, std::memory_order_release);
  helloAnswered_.store(reader.ReadValue<std::uint8_t>() != 0, std::memory_order_release);
  infoReceived_.store(reader.ReadValue<std::uint8_t>() != 0, std::memory_order_release);
  manufacturerId_ = reader.ReadValue<std::uint16_t>();
  productId_ = reader.ReadValue<std::uint16_t>();
  revision_ = reader.ReadValue<std::uint16_t>();
  helloByte_ = reader.ReadValue<std::uint8_t>();
  for (std::uint32_t& half : serial_) half = reader.ReadValue<std::uint32_t>();
  // boxNumber_ is not in the stream. It is the top 16 bits of the second serial word, so
  // serial_[1] = 0x00120034 gives 0x0012.
  boxNumber_ = static_cast<std::uint16_t>(serial_[1] >> 16);
  const TBoxModel* known = models_.Find(manufacturerId_, productId_);
  // A manufacturer and product pair that models_ does not know leaves the box at NoModel.
  model_.store(known ? known->Model : NoModel, std::memory_order_release);
}

}  // namespace kyt
