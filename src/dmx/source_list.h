#pragma once
// The sources of a DMX block of an In area: a list of references, each naming a block of some Out
// area by device and block name and bound to it when that block exists. The patch, start, size,
// priority and time-out of a reference are carried for whoever merges the sources; they are stored,
// shown, edited and persisted here.
#include <algorithm>
#include <cstdint>
#include <string>

#include "dmx/dmx_type_ids.h"
#include "network_object/vornnet_object.h"

namespace kyt {

class TDmxBlock;

// Field ids of a reference.
inline constexpr int RefField_Patch = 1;     // FK_Word
inline constexpr int RefField_Size = 2;      // FK_Word
inline constexpr int RefField_Priority = 3;  // FK_Word
inline constexpr int RefField_Start = 4;     // FK_Word
inline constexpr int RefField_Timeout = 1;   // FK_TimeDate
inline constexpr int RefField_Source = 1;    // FK_Special: the bound source's name
inline constexpr int RefField_Node = 2;      // FK_Text: the bound source's device name

class TDeviceRef : public TVornnetObject {
 public:
  // What a reference added by source text or by a drop carries.
  struct Settings {
    std::uint16_t Patch = 1;
    std::uint16_t Start = 1;
    std::uint16_t Size = 512;
    std::uint16_t Priority = 0;
    double Timeout = 0;  // days
  };

  TVornObject* Source() const { return source_; }
  // Binds the reference (none unbinds it); the type id of the source is kept as SourceTypeId.
  void Bind(TVornObject* source);
  const std::string& SourceName() const { return sourceName_; }
  const std::string& SourceDevice() const { return sourceDevice_; }
  std::uint16_t SourceTypeId() const { return sourceTypeId_; }
  // Names the source to look for and sets the carried values; binding happens when the owning area
  // rebinds its sources.
  void Describe(const std::string& device, const std::string& name, std::uint16_t typeId, const Settings& settings);

  std::uint16_t Patch() const { return patch_; }
  std::uint16_t Start() const { return start_; }
  std::uint16_t Size() const { return size_; }
  std::uint16_t Priority() const { return priority_; }
  double Timeout() const { return timeout_; }

  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override;
  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0,
                           std::int32_t number = 0) override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  void FieldChanged(TSFieldKind kind, std::int32_t fieldId, bool quiet) override;
  void BeforeDestruction() override;

  void StoreFields(TSWriter& writer) override;
  void LoadFields(TSReader& reader) override;

 private:
  bool IsBlockSource() const { return sourceTypeId_ == DmxBlockTypeId; }
  // "(" SourceName ")" for a reference that is not bound.
  std::string UnboundText() const { return "(" + sourceName_ + ")"; }

  TVornObject* source_ = nullptr;
  std::uint16_t patch_ = 0;
  std::uint16_t sourceTypeId_ = 0;
  std::string sourceName_;
  std::string sourceDevice_;
  std::uint16_t priority_ = 0;
  std::uint16_t size_ = 0;
  std::uint16_t start_ = 0;
  double timeout_ = 0;
};

// The source list of one block; its children are references.
class TAcnDevs : public TVornnetObject {
 public:
  std::int32_t ReferenceCount() const { return std::max(SubCount(), 0); }
  TDeviceRef* ReferenceAt(std::int32_t index) const;
  TDeviceRef* FindReference(const std::string& device, const std::string& name) const;
  // Appends a reference (announced); binding is left to the caller.
  TDeviceRef& AppendReference(const std::string& device, const std::string& name, const TDeviceRef::Settings& settings);
  // What dropping a block on the list does: a reference bound to that block.
  TDeviceRef& AppendBoundReference(TDmxBlock& source);
  // Deletes (announced) every reference bound to the object; answers whether any was.
  bool ForgetSource(const TVornObject* source);

  // The block this list belongs to, or none.
  TDmxBlock* Block() const;
  // After a reference was edited or removed: rebind the block's area and show the block's source anew.
  void ReferencesChanged();

  // A block dropped on the list may be added to it as a reference bound to the block.
  TVornObject* CanAcceptDrop(TVornObject* dragged, TDropMode& mode, TDragInfo& info) override;
  TVornObject* PerformDrop(TVornObject* dragged, TVornObject* target, const TDragInfo& info,
                           TDropAction action) override;

  TClassArr GetClassArr() override;
  void AfterRemoveSub(TVornObject* object) override;
  // Only references are accepted from a stream.
  void LoadSubObjects(TSReader& reader) override;
};

}  // namespace kyt
