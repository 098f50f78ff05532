#pragma once
// One DMX universe in the object tree: 512 slot levels with their addressing (group, universe,
// number), enable state, status and, for blocks of an In area, the list of sources that feed it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "network_object/vornnet_object.h"
#include "platform/ipv4_address.h"

namespace kyt {

class TAcnDevs;
class TDmxArea;
class TDmxAreaOwner;

// Status bits of a block.
inline constexpr std::uint32_t BlockReceiving = BitSet(ST_1);
inline constexpr std::uint32_t BlockReceivingHigh = BitSet(ST_2);
inline constexpr std::uint32_t BlockNoRelay = BitSet(ST_3);  // set on every block of an Out area with NoRelay
inline constexpr std::uint32_t BlockIdle = BitSet(ST_4);
// The data bit raised by every change of the slot levels.
inline constexpr std::uint32_t BlockDataChanged = BitSet(DT_2);

// Deferred request codes a block handles.
inline constexpr std::int32_t BlockStampCommandTime = 1001;
inline constexpr std::int32_t BlockStampHoldTime = 1003;
inline constexpr std::int32_t BlockClearHoldTime = 1004;

// Field ids of a block.
inline constexpr int BlockField_Group = 1;       // FK_Word
inline constexpr int BlockField_Universe = 2;    // FK_Word
inline constexpr int BlockField_Number = 3;      // FK_Word
inline constexpr int BlockField_Enabled = 1;     // FK_Bool
inline constexpr int BlockField_Id = 1;          // FK_Byte and FK_ByteKind
inline constexpr int BlockField_SourceKind = 2;  // FK_ByteKind
inline constexpr int BlockField_Source = 1;      // FK_Text (set) and FK_Special (shown)
inline constexpr int BlockField_DeviceName = 2;  // FK_Text
inline constexpr int BlockField_Index = 0;       // FK_Special: the block's position, counting from 1
inline constexpr int BlockField_Content = 1;     // FK_Graphic

// The menu command of "Show Block content".
inline constexpr std::uint16_t mcShowBlockContent = 1;

class TDmxBlock : public TVornnetObject {
 public:
  static constexpr std::uint16_t SlotCount = 512;
  using Levels = std::array<std::uint8_t, SlotCount>;

  // Asked with (block, true) before enabling, may refuse; told with (block, false) after every change.
  using EnableChangeHandler = std::function<bool(TDmxBlock&, bool asking)>;
  // Asked before Group or Universe changes through the direct setters (may refuse); told after a
  // field edit of either.
  using AddressChangeHandler = std::function<bool(TDmxBlock&)>;
  // Told after every change of the levels.
  using DataHandler = std::function<void(TDmxBlock&)>;

  TDmxBlock();
  ~TDmxBlock() override;

  // ---- data ----
  const Levels& Data() const { return data_; }
  std::uint16_t Size() const { return SlotCount; }
  // Whole-universe write: copies slots from buffer[offset, end) (at most 512), advancing offset. A
  // range that lies outside the buffer counts as equal data. Disabled blocks ignore it.
  void WriteFrom(std::span<const std::uint8_t> buffer, std::size_t& offset, std::size_t end);
  // Copies levels to the slots from slotOffset on, clipped at the end of the universe. Offsets
  // outside 0..512 and disabled blocks are ignored. Equal data only refreshes UpdateTime, and only
  // with refresh set.
  void WriteRange(std::span<const std::uint8_t> levels, std::int32_t slotOffset, bool refresh);
  // One pass of the moving ramp test pattern, when enabled and TestPattern is set.
  void TestPatternStep(double now);

  // A buffer of Size bytes that whoever drives the block may keep with it: allocated zero-filled on
  // first use, freed with the block.
  std::span<std::uint8_t> AuxiliaryBuffer();
  bool HasAuxiliaryBuffer() const { return auxiliary_ != nullptr; }

  // How many writes reached the block, changing it or not: a reader tells a repeated universe from
  // none arriving.
  std::uint32_t WriteCount() const { return writeCount_.load(std::memory_order_relaxed); }
  double ChangeTime() const { return changeTime_; }
  double UpdateTime() const { return updateTime_; }
  double CommandTime() const { return commandTime_; }
  double HoldTime() const { return holdTime_; }

  // Who sent the data written last, where the writer knows it (the protocols note the datagram's
  // source address); none until a writer notes one. A monitor shows it beside the levels.
  void NoteSender(platform::Ipv4Address sender) { sender_.store(sender.ToUint32(), std::memory_order_relaxed); }
  std::optional<platform::Ipv4Address> LastSender() const;

  // ---- state ----
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool TestPattern() const { return testPattern_; }
  void SetTestPattern(bool on) { testPattern_ = on; }
  bool PatternStarted() const { return patternStarted_; }
  // Status for state 0 (off), 1 (on), 2 (receiving) or 3 (receiving, second level).
  void UpdateStatus(int state);
  // 3 when receiving at the second level, 2 when receiving, 1 when enabled, 0 when idle.
  int Level() const;
  std::int32_t GetStateIndex() override;

  // ---- addressing ----
  std::uint16_t Group() const { return group_; }
  std::uint16_t Universe() const { return universe_; }
  std::uint16_t Number() const { return number_; }
  std::uint8_t Id() const { return id_; }
  std::uint8_t SourceKind() const { return sourceKind_; }
  std::uint8_t SourceFilter() const { return sourceFilter_; }
  // Ask OnAddressChange first; a data change is announced whether or not it agreed.
  void SetGroup(std::uint16_t group);
  void SetUniverse(std::uint16_t universe);
  void SetNumber(std::uint16_t number);
  void SetId(std::uint8_t id);
  // Values above 2 are stored as 0.
  void SetSourceKind(std::uint8_t kind);
  void SetSourceFilter(std::uint8_t filter) { sourceFilter_ = filter; }

  // ---- place in the tree ----
  TDmxArea* Area() const;
  // The object that owns the block's area (its connection), or none.
  TDmxAreaOwner* AreaOwner() const;
  bool InInArea() const;

  // ---- sources ----
  TAcnDevs* Sources() const { return sources_; }
  // Gives the block an (empty) source list if it has none.
  TAcnDevs& EnsureSources();
  // "No Source Defined", "Multiple Sources", or the single reference's device, "\" and source.
  std::string SourceText() const;
  // Adds a reference to "device\name" (or "name") unless the list has it, then rebinds the area.
  void SetSourceByText(const std::string& text);

  // ---- handlers ----
  EnableChangeHandler OnEnableChange;
  AddressChangeHandler OnAddressChange;
  DataHandler OnData;

  // ---- settings store ----
  // The block's values in its own section: "Name", "Enabled", "G", "U", "S", "ID", "SK".
  void SaveBlockValues(TValueStore& store, const std::string& section);
  // index: the block's 0-based position, which gives the defaults of "U" and "S".
  void LoadBlockValues(TValueStore& store, const std::string& section, std::int32_t index);

  // ---- menus and drops (dmx_block_drop.cpp) ----
  // Rows and objects offer "Show Block content", which asks the window for a monitor of the levels.
  void BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                 std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth = 0) override;
  void HandleMenuCommand(TVornMenuItem& item) override;
  // A block dropped on a block, where exactly one of the two lies in an In area, becomes the source
  // of the In-area one (the fetch-reference operation).
  TVornObject* CanAcceptDrop(TVornObject* dragged, TDropMode& mode, TDragInfo& info) override;
  TVornObject* PerformDrop(TVornObject* dragged, TVornObject* target, const TDragInfo& info,
                           TDropAction action) override;

  // ---- configuration object ----
  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override;
  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0,
                           std::int32_t number = 0) override;
  void SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) override;
  std::string FormatChoice(TSFieldKind kind, std::int32_t fieldId, std::int32_t value, std::int32_t index) override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  TVornObject* Iterate(const IterateAction& action, bool stopOnTrue, int mode) override;
  void HandleDeferred(std::int32_t code, std::int32_t argument) override;
  void Dispatch(TObjectMessage& message) override;
  void BeforeDestruction() override;

  void StoreFields(TSWriter& writer) override;
  void LoadFields(TSReader& reader) override;
  void StoreSubObjects(TSWriter& writer) override;
  void LoadSubObjects(TSReader& reader) override;

 private:
  void MarkChanged(double time);
  void SetSources(TAcnDevs* sources);
  void SetAddress(std::uint16_t& field, std::uint16_t value);
  void AnnounceAllChanged() { FieldChanged(FK_Undefined, 0, false); }

  Levels data_{};
  std::unique_ptr<Levels> auxiliary_;
  std::atomic<std::uint32_t> writeCount_{0};  // USB adapters write from their own threads
  std::atomic<std::uint32_t> sender_{0};      // 0: not known
  TAcnDevs* sources_ = nullptr;  // owned, kept beside the sub-object tree
  std::uint16_t universe_ = 0;
  std::uint16_t group_ = 0;
  std::uint16_t number_ = 0;
  double commandTime_ = 0;
  double changeTime_ = 0;
  double updateTime_ = 0;
  double holdTime_ = 0;
  bool enabled_ = false;
  bool testPattern_ = false;
  bool patternStarted_ = false;
  std::uint8_t sourceFilter_ = 0;
  std::uint8_t persistedByte_ = 0;  // kept only for the stream record
  std::uint8_t id_ = 0;
  std::uint8_t sourceKind_ = 0;
};

}  // namespace kyt
