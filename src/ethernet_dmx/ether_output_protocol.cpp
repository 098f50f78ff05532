/*
 * Implements the wrapper that puts one Ethernet DMX protocol to use as an output. Queries about
 * addressing, data area, picture and name go to the wrapped protocol when there is one and to the
 * TDmxAdapter base otherwise. SendBlock fans a block out to the protocol's standard destination
 * and to every matching TDmxTarget child. Ownership of the protocol is a flag: an owned protocol
 * is freed by ReleaseInput and visited by Iterate, and both load paths set the flag. Persistence
 * covers a registry key, a sectioned value store with one numbered subsection per target, and a
 * binary field stream.
 */
#include "ethernet_dmx/ether_output_protocol.h"

#include <algorithm>
#include <utility>

#include "dmx/dmx_area.h"
#include "ethernet_dmx/dmx_ether_protocol.h"
#include "ethernet_dmx/dmx_target.h"
#include "ethernet_dmx/ether_type_ids.h"
#include "model/object_stream.h"
#include "model/value_store.h"
#include "platform/registry.h"

namespace kyt {
namespace {

// A stored target count beyond this comes from a damaged file.
constexpr std::int32_t MaxStoredTargets = 1024;

std::string TargetSection(const std::string& section, std::int32_t number) {
  // For example, section "Ethernet Outputs" and number 2 give "Ethernet Outputs\Target2".
  return section + "\\Target" + std::to_string(number);
}

}  // namespace

TEtherOutputProtocol::TEtherOutputProtocol() { EnsureSubObjects(); }

TEtherOutputProtocol::~TEtherOutputProtocol() { ReleaseInput(); }

void TEtherOutputProtocol::BeforeDestruction() {
  ReleaseInput();
  TDmxAdapter::BeforeDestruction();
}

void TEtherOutputProtocol::ReleaseInput() {
  // Clearing the pointer before freeing means that a second call, such as the destructor's after
  // BeforeDestruction, finds nothing to free.
  TDmxEtherProtocol* input = std::exchange(inputObject_, nullptr);
  if (ownsInput_) TSobject::Free(input);
}

void TEtherOutputProtocol::SetInputObject(TDmxEtherProtocol* protocol, bool owns) {
  // Passing the protocol already wrapped does not release it; only the ownership flag and RefKind
  // are updated.
  if (protocol != inputObject_) ReleaseInput();
  inputObject_ = protocol;
  ownsInput_ = owns;
  // Unwrapping, with a null protocol, resets RefKind to 0.
  refKind_ = protocol ? static_cast<std::uint16_t>(protocol->TypeId()) : 0;
  FieldChanged(FK_Undefined, 0, false);
}

void TEtherOutputProtocol::SetTransmitStd(bool on) {
  const std::uint8_t value = on ? 1 : 0;
  SetField(FK_Bool, WrapperField_TransmitStd, false, &value);
}

void TEtherOutputProtocol::SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t targetAddress) {
  // With no protocol nothing is sent at all, not even to targets.
  if (!inputObject_) return;
  // The caller's targetAddress is passed on unchanged for the standard send.
  if (TransmitStd()) inputObject_->SendBlock(area, blockIndex, targetAddress);
  for (std::int32_t i = 0; i < SubCount(); ++i) {
    const auto* target = dynamic_cast<const TDmxTarget*>(SubAt(i));
    // A target counts only when it is enabled, points at this block and has a non-zero address.
    // For example, two such targets on block 0 plus TransmitStd give three sends of block 0.
    if (target && target->Enabled() && target->BlockIndex() == blockIndex && !target->Ip().IsAny())
      inputObject_->SendBlock(area, blockIndex, target->Ip().ToUint32());
  }
}

TDmxArea* TEtherOutputProtocol::DataArea() { return inputObject_ ? inputObject_->OutArea() : nullptr; }

bool TEtherOutputProtocol::UniverseRange(std::int32_t direction, std::int32_t value, std::int32_t& lowest,
                                         std::int32_t& highest, std::int32_t& otherDirection) {
  if (inputObject_) return inputObject_->UniverseRange(direction, value, lowest, highest, otherDirection);
  // The base still fills the out parameters, but without a protocol the value is always reported
  // as out of range.
  TDmxAdapter::UniverseRange(direction, value, lowest, highest, otherDirection);
  return false;
}

std::int32_t TEtherOutputProtocol::UniverseAddress(std::int32_t direction, std::int32_t universe) {
  return inputObject_ ? inputObject_->UniverseAddress(direction, universe)
                      : TDmxAdapter::UniverseAddress(direction, universe);
}

std::int32_t TEtherOutputProtocol::AddressBase() {
  return inputObject_ ? inputObject_->AddressBase() : TDmxAdapter::AddressBase();
}

std::string TEtherOutputProtocol::GetName() {
  // A name set on the wrapper wins; only an empty one shows the protocol's name, which may carry
  // the initialization-failed suffix.
  if (!NameOrEmpty().empty() || !inputObject_) return TDmxAdapter::GetName();
  return inputObject_->GetName();
}

std::string TEtherOutputProtocol::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a,
                                              std::int32_t number) {
  // Field 0 is the name column, so it goes through GetName and can show the protocol's name.
  if (kind == FK_Text && fieldId == 0) return GetName();
  return TDmxAdapter::GetFieldText(kind, fieldId, a, number);
}

std::int32_t TEtherOutputProtocol::GetImageIndex(std::int32_t a, std::int32_t b) {
  return inputObject_ ? inputObject_->GetImageIndex(a, b) : TDmxAdapter::GetImageIndex(a, b);
}

void* TEtherOutputProtocol::FieldAddress(TSFieldKind kind, std::int32_t fieldId) {
  if (kind == FK_Bool && fieldId == WrapperField_TransmitStd) return &transmitStd_;
  return TDmxAdapter::FieldAddress(kind, fieldId);
}

int TEtherOutputProtocol::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  int last = 0;
  AddParamDef(list, last, FK_Text, 0, "Name", 120);
  // Without a protocol, only the name column is offered.
  if (!inputObject_) return last + 1;
  AddParamDefNext(list, last, FK_Bool, WrapperField_TransmitStd, "Send std output", 90, PO_CheckImage | PO_NodeColumn);
  if (inputObject_->TypeId() == StreamingAcnTypeId) {
    // These columns edit the wrapped protocol's address fields, because the protocol is passed as
    // the field owner.
    AddParamDefNext(list, last, FK_Text, EtherField_InputIp, "Bind to Input IP", 120, PO_NodeColumn, 0, 0, inputObject_);
    AddParamDefNext(list, last, FK_Text, EtherField_OutputIp, "Bind to Output IP", 120, PO_NodeColumn, 0, 0,
                    inputObject_);
  }
  return last + 1;
}

TVornObject::TClassArr TEtherOutputProtocol::GetClassArr() { return {DmxTargetTypeId}; }

std::int32_t TEtherOutputProtocol::CanDo(std::int32_t operation, TVornObject* object, std::int32_t a,
                                         std::int32_t depth) {
  // Deleting children through this operation is refused; everything else is left to the base.
  if (operation == cdDeleteSub) return 0;
  return TDmxAdapter::CanDo(operation, object, a, depth);
}

TVornObject* TEtherOutputProtocol::Iterate(const IterateAction& action, bool stopOnTrue, int mode) {
  // The base result ends the walk only when stopOnTrue is set and something was found.
  if (TVornObject* found = TDmxAdapter::Iterate(action, stopOnTrue, mode); stopOnTrue && found) return found;
  // A protocol the wrapper does not own is not visited from here.
  return IterateBeside({ownsInput_ ? inputObject_ : nullptr}, action, stopOnTrue, mode);
}

// ---- persistence ----

void TEtherOutputProtocol::LoadSettings(platform::RegistryKey& key) {
  TDmxAdapter::LoadSettings(key);
  // A missing value keeps the current setting.
  if (const auto transmit = key.ReadBool("TransmitStd")) transmitStd_ = *transmit ? 1 : 0;
}

void TEtherOutputProtocol::SaveSettings(platform::RegistryKey& key) {
  TDmxAdapter::SaveSettings(key);
  key.WriteBool("TransmitStd", TransmitStd());
}

void TEtherOutputProtocol::SaveToStore(TValueStore& store, const std::string& section) {
  TDmxAdapter::SaveToStore(store, section);
  store.WriteInteger(section, "RefKind", refKind_);
  if (inputObject_) {
    const std::string input = section + "\\" + InputObjectSection;
    store.WriteString(input, "BindIp", inputObject_->InputIp());
    store.WriteString(input, "SendIp", inputObject_->OutputIp());
    store.WriteBool(input, "TransmitStd", TransmitStd());
    inputObject_->SaveToStore(store, input);
  }
  std::int32_t targets = 0;
  for (std::int32_t i = 0; i < SubCount(); ++i) {
    // Only TDmxTarget children are numbered, counting from 1, so the subsections have no gaps and
    // NumTargets equals the last number.
    if (auto* target = dynamic_cast<TDmxTarget*>(SubAt(i))) target->SaveToStore(store, TargetSection(section, ++targets));
  }
  store.WriteInteger(section, "NumTargets", targets);
}

void TEtherOutputProtocol::LoadFromStore(TValueStore& store, const std::string& section) {
  TDmxAdapter::LoadFromStore(store, section);
  // A loaded wrapper always owns its protocol.
  ownsInput_ = true;
  const std::int32_t refKind = store.ReadInteger(section, "RefKind", 0);
  // A RefKind outside 16 bits falls back to 0.
  refKind_ = refKind >= 0 && refKind <= 0xFFFF ? static_cast<std::uint16_t>(refKind) : 0;
  if (!InArea()) CreateInArea(WrapperInBlocks, WrapperInSourceFilter);
  SetEnabled(true);
  // The input subsection is read only if a protocol is already wrapped; this method does not
  // create one.
  if (inputObject_) {
    const std::string input = section + "\\" + InputObjectSection;
    inputObject_->SetInputIp(store.ReadString(input, "BindIp", "0.0.0.0"));
    inputObject_->SetOutputIp(store.ReadString(input, "SendIp", "0.0.0.0"));
    // TransmitStd defaults to on when it is absent.
    transmitStd_ = store.ReadBool(input, "TransmitStd", true) ? 1 : 0;
    inputObject_->LoadFromStore(store, input);
  }
  // A negative count loads no targets, and a count above 1024 is cut to 1024.
  const std::int32_t targets = std::clamp(store.ReadInteger(section, "NumTargets", 0), 0, MaxStoredTargets);
  // Existing targets are cleared first so that loading replaces them rather than appending.
  ClearSubObjects();
  for (std::int32_t number = 1; number <= targets; ++number) {
    auto* target = Create<TDmxTarget>();
    target->LoadFromStore(store, TargetSection(section, number));
    AddSub(target, false);
  }
}

void TEtherOutputProtocol::StoreFields(TSWriter& writer) {
  TDmxAdapter::StoreFields(writer);
  writer.WriteValue(refKind_);
  // This order must match the one LoadFields reads.
  writer.WriteValue(transmitStd_);
}

void TEtherOutputProtocol::LoadFields(TSReader& reader) {
  TDmxAdapter::LoadFields(reader);
  refKind_ = reader.ReadValue<std::uint16_t>();
  transmitStd_ = reader.ReadValue<std::uint8_t>() != 0 ? 1 : 0;
  // As in LoadFromStore, a streamed wrapper owns its protocol.
  ownsInput_ = true;
}

}  // namespace kyt
