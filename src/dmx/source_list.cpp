/*
 * Handles the source references of a DMX block and the list that owns them. A TDeviceRef names its
 * source by device and block name, and it may also hold a pointer to a bound source. When a
 * reference's fields change, or a reference is removed, the owning TAcnDevs rebinds its block's
 * area and announces the block again. Loading a reference whose name or device differs from the
 * stored one also rebinds the area.
 */
#include "dmx/source_list.h"

#include "dmx/dmx_area.h"
#include "dmx/dmx_block.h"
#include "model/announce.h"
#include "model/errors.h"
#include "model/object_stream.h"

namespace kyt {

// ---- TDeviceRef ----

void TDeviceRef::Bind(TVornObject* source) {
  // Binding the same source again changes nothing. Unbinding sets the kept type id to 0, so the
  // reference stops counting as a block source in GetParamDefs.
  if (source == source_) return;
  source_ = source;
  sourceTypeId_ = static_cast<std::uint16_t>(source ? source->TypeId() : 0);
}

// Sets the source's description only: source_ is left alone, so an earlier binding stays until the
// area rebinds.
void TDeviceRef::Describe(const std::string& device, const std::string& name, std::uint16_t typeId,
                          const Settings& settings) {
  sourceDevice_ = device;
  sourceName_ = name;
  sourceTypeId_ = typeId;
  patch_ = settings.Patch;
  start_ = settings.Start;
  size_ = settings.Size;
  priority_ = settings.Priority;
  timeout_ = settings.Timeout;
}

void* TDeviceRef::FieldAddress(TSFieldKind kind, std::int32_t fieldId) {
  // Field ids repeat across kinds (1 is Patch as FK_Word and Timeout as FK_TimeDate), so the kind
  // is checked before the id.
  if (kind == FK_Word) {
    switch (fieldId) {
      case RefField_Patch: return &patch_;
      case RefField_Size: return &size_;
      case RefField_Priority: return &priority_;
      case RefField_Start: return &start_;
      default: break;
    }
  }
  if (kind == FK_TimeDate && fieldId == RefField_Timeout) return &timeout_;
  return TVornnetObject::FieldAddress(kind, fieldId);
}

std::string TDeviceRef::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t number) {
  // Text field 0 is the row's caption. An unbound reference shows its source name in parentheses.
  if (kind == FK_Text && fieldId == 0) return source_ ? "SourceRef: " + source_->GetName() : UnboundText();
  if (kind == FK_Text && fieldId == RefField_Node) return source_ ? source_->DeviceName() : sourceDevice_;
  if (kind == FK_Special && fieldId == RefField_Source) return source_ ? source_->GetName() : UnboundText();
  return TVornnetObject::GetFieldText(kind, fieldId, a, number);
}

int TDeviceRef::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  constexpr std::uint32_t Editable = 3;
  int last = 0;
  // A block source takes two extra leading columns, Source and Patch, and a trailing Node column.
  // Every other reference keeps column 0 empty and starts at Start.
  if (IsBlockSource()) {
    AddParamDef(list, last, FK_Special, RefField_Source, "Source", 170, PO_NodeLive, BlockNoRelay);
    AddParamDefNext(list, last, FK_Word, RefField_Patch, "Patch", 40, Editable);
  } else {
    // Without a block source the first column stays empty.
    if (list.empty()) list.resize(1);
    list[0] = TLParam{};
  }
  AddParamDefNext(list, last, FK_Word, RefField_Start, "Start", 30, Editable);
  AddParamDefNext(list, last, FK_Word, RefField_Size, "Size", 30, Editable);
  AddParamDefNext(list, last, FK_Word, RefField_Priority, "Priority", 40, Editable);
  AddParamDefNext(list, last, FK_TimeDate, RefField_Timeout, "Timeout", 60, Editable);
  if (IsBlockSource()) AddParamDefNext(list, last, FK_Text, RefField_Node, "Node", 170, 0, 0, 0, source_);
  // last is the index of the last column added, so the column count is one more.
  return last + 1;
}

void TDeviceRef::FieldChanged(TSFieldKind kind, std::int32_t fieldId, bool quiet) {
  TVornnetObject::FieldChanged(kind, fieldId, quiet);
  // Quiet edits and edits made during construction do not rebind the area.
  if (quiet || HasFlag(ofConstructing)) return;
  if (auto* list = dynamic_cast<TAcnDevs*>(Owner())) list->ReferencesChanged();
}

void TDeviceRef::BeforeDestruction() {
  // Unbinds before the base teardown so no pointer to the source is left behind.
  Bind(nullptr);
  TVornnetObject::BeforeDestruction();
}

void TDeviceRef::StoreFields(TSWriter& writer) {
  // LoadFields reads these values in exactly this order, so both methods must change together.
  TVornnetObject::StoreFields(writer);
  writer.WriteValue<std::uint16_t>(patch_);
  writer.WriteValue<std::uint16_t>(sourceTypeId_);
  writer.WriteStr(sourceName_);
  writer.WriteStr(sourceDevice_);
  writer.WriteValue<std::uint16_t>(start_);
  writer.WriteValue<std::uint16_t>(size_);
  writer.WriteValue<std::uint16_t>(priority_);
  writer.WriteValue<double>(timeout_);
}

void TDeviceRef::LoadFields(TSReader& reader) {
  TVornnetObject::LoadFields(reader);
  patch_ = reader.ReadValue<std::uint16_t>();
  sourceTypeId_ = reader.ReadValue<std::uint16_t>();
  // Name and device are read into locals so they can be compared with the current ones before they
  // are taken over.
  std::string name = reader.ReadStr();
  std::string device = reader.ReadStr();
  start_ = reader.ReadValue<std::uint16_t>();
  size_ = reader.ReadValue<std::uint16_t>();
  priority_ = reader.ReadValue<std::uint16_t>();
  timeout_ = reader.ReadValue<double>();
  // The carried values are always taken over; only a changed name or device triggers a rebind,
  // through owner list, block and area.
  if (name == sourceName_ && device == sourceDevice_) return;
  sourceName_ = std::move(name);
  sourceDevice_ = std::move(device);
  const auto* list = dynamic_cast<const TAcnDevs*>(Owner());
  TDmxBlock* block = list ? list->Block() : nullptr;
  if (TDmxArea* area = block ? block->Area() : nullptr) area->BindSources();
}

// ---- TAcnDevs ----

TDeviceRef* TAcnDevs::ReferenceAt(std::int32_t index) const { return static_cast<TDeviceRef*>(SubAt(index)); }

TDeviceRef* TAcnDevs::FindReference(const std::string& device, const std::string& name) const {
  // A linear search that returns the first reference matching both device and name, so a later
  // duplicate is never found.
  for (std::int32_t i = 0; i < ReferenceCount(); ++i) {
    TDeviceRef* reference = ReferenceAt(i);
    if (reference->SourceDevice() == device && reference->SourceName() == name) return reference;
  }
  return nullptr;
}

TDeviceRef& TAcnDevs::AppendReference(const std::string& device, const std::string& name,
                                      const TDeviceRef::Settings& settings) {
  // The type id is always that of a DMX block, whatever the source turns out to be.
  auto* reference = Create<TDeviceRef>();
  reference->Describe(device, name, DmxBlockTypeId, settings);
  EnsureSubObjects();
  AddSub(reference, true);
  return *reference;
}

TDeviceRef& TAcnDevs::AppendBoundReference(TDmxBlock& source) {
  // Uses the default Settings: patch 1, start 1, size 512, priority 0, no timeout.
  TDeviceRef& reference = AppendReference(source.DeviceName(), source.GetName(), TDeviceRef::Settings{});
  reference.Bind(&source);
  if (TDmxBlock* block = Block()) block->AnnounceSelf(vnNameChanged);
  return reference;
}

bool TAcnDevs::ForgetSource(const TVornObject* source) {
  bool any = false;
  // Walks backwards so that deleting a reference does not shift the ones still to be checked.
  for (std::int32_t i = ReferenceCount() - 1; i >= 0; --i) {
    TDeviceRef* reference = ReferenceAt(i);
    if (reference->Source() != source) continue;
    DeleteSub(reference, true);
    any = true;
  }
  return any;
}

TDmxBlock* TAcnDevs::Block() const { return dynamic_cast<TDmxBlock*>(Owner()); }

void TAcnDevs::ReferencesChanged() {
  TDmxBlock* block = Block();
  // A block that is being destroyed is neither rebound nor announced.
  if (!block || block->HasFlag(ofDestroying)) return;
  if (TDmxArea* area = block->Area()) area->BindSources();
  block->AnnounceSelf(vnNameChanged);
}

TVornObject* TAcnDevs::CanAcceptDrop(TVornObject* dragged, TDropMode& mode, TDragInfo& info) {
  if (!dynamic_cast<TDmxBlock*>(dragged)) return TVornnetObject::CanAcceptDrop(dragged, mode, info);
  mode.Mode = dmAddReference;
  return this;
}

TVornObject* TAcnDevs::PerformDrop(TVornObject* dragged, TVornObject* target, const TDragInfo& info,
                                   TDropAction action) {
  auto* block = dynamic_cast<TDmxBlock*>(dragged);
  if (!block) return TVornnetObject::PerformDrop(dragged, target, info, action);
  // Only the add-reference action creates anything; any other action on a dropped block returns
  // none.
  return action == daAddReference ? &AppendBoundReference(*block) : nullptr;
}

TVornObject::TClassArr TAcnDevs::GetClassArr() { return {DeviceRefTypeId}; }

void TAcnDevs::AfterRemoveSub(TVornObject* object) {
  TVornnetObject::AfterRemoveSub(object);
  ReferencesChanged();
}

void TAcnDevs::LoadSubObjects(TSReader& reader) {
  TVornnetObject::LoadSubObjects(reader);
  for (std::int32_t i = 0; i < SubCount(); ++i)
    if (!dynamic_cast<TDeviceRef*>(SubAt(i))) throw EStreamError("A source list holds an object that is no reference");
}

}  // namespace kyt
