/*
 * Manages the output wrappers, each wrapping one Ethernet DMX protocol, and keeps at most one
 * wrapper per protocol type. NewWrapper builds a protocol from its type id, gives it the current
 * network and wraps it with an In area. AddProtocol also turns on the protocol's Out blocks, and
 * both paths append the wrapper with AddSub. AfterInsertSub then passes the network on again and
 * opens the protocol once OpenProtocols has run. Owner ticks are passed to each protocol, and the
 * wrappers are saved to and loaded from numbered subsections of a settings store.
 */
#include "ethernet_dmx/dmx_ether_outputs.h"

#include <algorithm>

#include "dmx/dmx_area.h"
#include "ethernet_dmx/ether_type_ids.h"
#include "ethernet_dmx/pathport_net.h"
#include "ethernet_dmx/shownet.h"
#include "ethernet_dmx/shownet_output.h"
#include "ethernet_dmx/vorn_pool_protocol.h"
#include "model/value_store.h"

namespace kyt {
namespace {

// Caps the stored "Count" read back by LoadFromStore.
constexpr std::int32_t MaxStoredWrappers = 64;

// For example, section "Net" and number 2 give "Net\Output2".
std::string WrapperSection(const std::string& section, std::int32_t number) {
  return section + "\\Output" + std::to_string(number);
}

// A new protocol of the type id, or none when this system has no such class.
TDmxEtherProtocol* NewProtocol(std::int32_t typeId) {
  // Only these three type ids have a class here. Every other entry in ProtocolEntries gives none.
  switch (typeId) {
    case VornPoolProtocolTypeId: return Create<TVornPoolProtocol>();
    case ShowNetTypeId: return Create<TShowNet>();
    case PathPortNetTypeId: return Create<TPathPortNet>();
    default: return nullptr;
  }
}

}  // namespace

const std::vector<TProtocolEntry>& ProtocolEntries() {
  static const std::vector<TProtocolEntry> entries{
      {VornPoolProtocolTypeId, "VornNet DMX Pool", true}, {314, "ART-NET", false},
      {322, "AVAB UDP", false},                           {PathPortNetTypeId, "Pathport", true},
      {StreamingAcnTypeId, "Streaming ACN", false},       {ShowNetTypeId, "Shownet", true},
      {610, "SA Net", false},                             {323, "ETC Net2", false},
  };
  return entries;
}

TDmxEtherOutputs::TDmxEtherOutputs() {
  SetName(DmxEtherOutputsName);
  EnsureSubObjects();
}

TEtherOutputProtocol* TDmxEtherOutputs::Wrapper(std::int32_t index) const {
  return dynamic_cast<TEtherOutputProtocol*>(SubAt(index));
}

TDmxEtherProtocol* TDmxEtherOutputs::ProtocolOfType(std::int32_t typeId) const {
  for (std::int32_t i = 0; i < WrapperCount(); ++i) {
    TEtherOutputProtocol* wrapper = Wrapper(i);
    if (wrapper && wrapper->InputObject() && wrapper->InputObject()->TypeId() == typeId) return wrapper->InputObject();
  }
  return nullptr;
}

void TDmxEtherOutputs::SetNetwork(const TEtherNetwork& network) {
  network_ = network;
  for (std::int32_t i = 0; i < WrapperCount(); ++i)
    if (TEtherOutputProtocol* wrapper = Wrapper(i); wrapper && wrapper->InputObject())
      wrapper->InputObject()->SetNetwork(network_);
}

void TDmxEtherOutputs::OpenProtocols() {
  // Set before opening so that AfterInsertSub opens every wrapper added later straight away.
  opened_ = 1;
  for (std::int32_t i = 0; i < WrapperCount(); ++i)
    if (TEtherOutputProtocol* wrapper = Wrapper(i); wrapper && wrapper->InputObject()) wrapper->InputObject()->Open();
  FieldChanged(FK_Undefined, 0, false);
}

TEtherOutputProtocol* TDmxEtherOutputs::NewWrapper(std::int32_t typeId) {
  TDmxEtherProtocol* protocol = NewProtocol(typeId);
  if (!protocol) return nullptr;
  protocol->SetNetwork(network_);
  // Shownet gets its own wrapper class, which AddProtocol later asks to use its default output IP.
  TEtherOutputProtocol* wrapper = typeId == ShowNetTypeId ? Create<TShownetOutput>() : Create<TEtherOutputProtocol>();
  wrapper->SetInputObject(protocol, true);
  wrapper->CreateInArea(WrapperInBlocks, WrapperInSourceFilter);
  wrapper->SetEnabled(true);
  return wrapper;
}

TEtherOutputProtocol* TDmxEtherOutputs::AddProtocol(std::int32_t typeId) {
  TEtherOutputProtocol* wrapper = NewWrapper(typeId);
  if (!wrapper) return nullptr;
  // A new protocol listens at once: its Out blocks are on, universe after universe.
  TDmxEtherProtocol& protocol = *wrapper->InputObject();
  if (TDmxArea* out = protocol.OutArea()) {
    for (std::int32_t i = 0; i < out->BlockCount(); ++i) {
      TDmxBlock& block = *out->Block(i);
      // Out block i gets the universe address the protocol gives for index i, cut to 16 bits.
      block.SetUniverse(static_cast<std::uint16_t>(protocol.UniverseAddress(bdOut, i)));
      block.SetEnabled(true);
    }
  }
  if (auto* shownet = dynamic_cast<TShownetOutput*>(wrapper)) shownet->UseDefaultOutputIp();
  // Appended last, so AfterInsertSub sees a wrapper that is fully set up.
  AddSub(wrapper, true);
  return wrapper;
}

void TDmxEtherOutputs::AfterInsertSub(TVornObject* object) {
  TVornObject::AfterInsertSub(object);
  auto* wrapper = dynamic_cast<TEtherOutputProtocol*>(object);
  if (!wrapper || !wrapper->InputObject()) return;
  wrapper->InputObject()->SetNetwork(network_);
  // A wrapper added after OpenProtocols opens at once; one added before it waits for
  // OpenProtocols.
  if (opened_) wrapper->InputObject()->Open();
  if (OnWrappersChanged) OnWrappersChanged();
}

void TDmxEtherOutputs::AfterRemoveSub(TVornObject* object) {
  TVornObject::AfterRemoveSub(object);
  if (OnWrappersChanged) OnWrappersChanged();
}

std::int32_t TDmxEtherOutputs::GetImageIndex(std::int32_t, std::int32_t) { return NetworkImageIndex(TypeId()); }

int TDmxEtherOutputs::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  AddParamDef(list, 0, FK_Text, 0, "Name", 200);
  return 1;
}

void TDmxEtherOutputs::BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                                 std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth) {
  TVornObject::BuildMenu(window, kind, context, target, fieldId, fieldKind, menu, depth);
  // Only the top level of a row menu gets the submenu.
  if (depth != 0 || kind != mkRow) return;
  TVornMenuItem submenu;
  submenu.Caption = "Add Protocol";
  submenu.Obj = this;
  submenu.Window = window;
  for (const TProtocolEntry& entry : ProtocolEntries()) {
    // Protocols that are already wrapped are left out, which keeps one wrapper per type.
    if (ProtocolOfType(entry.TypeId)) continue;
    TVornMenuItem& item =
        AddCommand(window, submenu.Items, mcAddProtocol, std::string(entry.Caption), static_cast<std::uint32_t>(entry.TypeId));
    item.Enabled = entry.Available;
  }
  // When every protocol is wrapped, no empty submenu is shown.
  if (!submenu.Items.empty()) menu.push_back(std::move(submenu));
}

void TDmxEtherOutputs::HandleMenuCommand(TVornMenuItem& item) {
  if (item.Command != mcAddProtocol) {
    TVornObject::HandleMenuCommand(item);
    return;
  }
  // The command's key carries the protocol's type id. AddProtocol returns none for a type without
  // a class here, and then nothing is shown.
  TEtherOutputProtocol* wrapper = AddProtocol(static_cast<std::int32_t>(item.Key));
  if (wrapper && item.Window && item.Window->ShowNewObject) item.Window->ShowNewObject(wrapper);
}

void TDmxEtherOutputs::Dispatch(TObjectMessage& message) {
  TVornObject::Dispatch(message);
  if (message.Msg == vmOpenProtocols && message.WParam == vmOpenProtocolsCode) OpenProtocols();
  if (message.Msg != vmOwnerTick) return;
  for (std::int32_t i = 0; i < WrapperCount(); ++i) {
    // A fresh message for each protocol, so nothing one protocol writes into it reaches the next.
    TObjectMessage tick{vmOwnerTick};
    if (TEtherOutputProtocol* wrapper = Wrapper(i); wrapper && wrapper->InputObject()) wrapper->InputObject()->Dispatch(tick);
  }
}

void TDmxEtherOutputs::SaveToStore(TValueStore& store, const std::string& section) {
  TVornObject::SaveToStore(store, section);
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < WrapperCount(); ++i)
    if (TEtherOutputProtocol* wrapper = Wrapper(i)) wrapper->SaveToStore(store, WrapperSection(section, ++count));
  store.WriteInteger(section, "Count", count);
}

void TDmxEtherOutputs::LoadFromStore(TValueStore& store, const std::string& section) {
  TVornObject::LoadFromStore(store, section);
  // Replaces rather than merges: the existing wrappers go first.
  ClearSubObjects();
  const std::int32_t count = std::clamp(store.ReadInteger(section, "Count", 0), 0, MaxStoredWrappers);
  for (std::int32_t number = 1; number <= count; ++number) {
    const std::string wrapperSection = WrapperSection(section, number);
    // One wrapper per protocol, as "Add Protocol" makes them.
    const std::int32_t typeId = store.ReadInteger(wrapperSection, "RefKind", 0);
    // A second stored wrapper of a type already loaded is skipped, as are unknown types in the
    // next step.
    if (ProtocolOfType(typeId)) continue;
    TEtherOutputProtocol* wrapper = NewWrapper(typeId);
    if (!wrapper) continue;
    wrapper->LoadFromStore(store, wrapperSection);
    // AfterInsertSub opens the wrapper here if the protocols are already open.
    AddSub(wrapper, true);
  }
}

}  // namespace kyt
