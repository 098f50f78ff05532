// A DMX block's data, enable state and status, streams and settings-store values. Its fields, texts
// and sources are in dmx_block_fields.cpp.
#include "dmx/dmx_block.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "dmx/area_registry.h"
#include "dmx/dmx_area.h"
#include "dmx/dmx_area_owner.h"
#include "dmx/source_list.h"
#include "model/errors.h"
#include "model/object_stream.h"
#include "model/value_store.h"

namespace kyt {
namespace {

// Level of slot 0 on the first pass of the test pattern; slot i starts at TestRampStart + i,
// wrapping every 256 slots.
constexpr std::uint8_t TestRampStart = 0;

}  // namespace

TDmxBlock::TDmxBlock() = default;

TDmxBlock::~TDmxBlock() {
  // Blocks freed through TSobject::Free have released their source list in BeforeDestruction.
  TSobject::Free(sources_);
}

// ---- data ----

void TDmxBlock::MarkChanged(double time) {
  // ChangeTime and UpdateTime move together on a real change; MarkChanged(0) is how clearing
  // resets both to 0.
  changeTime_ = time;
  updateTime_ = time;
  RaiseData(BlockDataChanged);
  if (OnData) OnData(*this);
}

// offset is shared by consecutive blocks reading one buffer: with offset 0 and end 1024, the first
// block takes bytes 0..511 and leaves offset at 512 for the next.
void TDmxBlock::WriteFrom(std::span<const std::uint8_t> buffer, std::size_t& offset, std::size_t end) {
  if (!enabled_ || end <= offset) return;
  // Counted before the comparison, so repeated equal universes still raise WriteCount.
  writeCount_.fetch_add(1, std::memory_order_relaxed);
  const std::size_t length = std::min<std::size_t>(end - offset, SlotCount);
  const double now = NowDays();
  // A range outside the buffer cannot be read and counts as equal data.
  const bool readable = offset <= buffer.size() && length <= buffer.size() - offset;
  if (readable && std::memcmp(data_.data(), buffer.data() + offset, length) != 0) {
    std::memcpy(data_.data(), buffer.data() + offset, length);
    MarkChanged(now);
  } else {
    updateTime_ = now;
  }
  // Advances by length even when the range was unreadable, so the following blocks keep their
  // places in the buffer.
  offset += length;
}

std::optional<platform::Ipv4Address> TDmxBlock::LastSender() const {
  const std::uint32_t sender = sender_.load(std::memory_order_relaxed);
  // 0 is the "not known" value NoteSender stores for Ipv4Address::Any().
  if (sender == 0) return std::nullopt;
  return platform::Ipv4Address(sender);
}

std::span<std::uint8_t> TDmxBlock::AuxiliaryBuffer() {
  // make_unique value-initialises the array, so a new buffer is all zeros.
  if (!auxiliary_) auxiliary_ = std::make_unique<Levels>();
  return *auxiliary_;
}

void TDmxBlock::WriteRange(std::span<const std::uint8_t> levels, std::int32_t slotOffset, bool refresh) {
  if (!enabled_ || slotOffset < 0 || slotOffset > SlotCount) return;
  writeCount_.fetch_add(1, std::memory_order_relaxed);
  // slotOffset 512 is allowed and gives count 0, which can only refresh; slotOffset 500 with 20
  // levels copies 12.
  const std::size_t count = std::min<std::size_t>(levels.size(), SlotCount - slotOffset);
  auto* slots = data_.data() + slotOffset;
  if (count > 0 && std::memcmp(slots, levels.data(), count) != 0) {
    std::memcpy(slots, levels.data(), count);
    MarkChanged(NowDays());
  } else if (refresh) {
    updateTime_ = NowDays();
  }
}

void TDmxBlock::TestPatternStep(double now) {
  if (!enabled_ || !testPattern_) return;
  if (!patternStarted_) {
    // uint8_t wraps, so slots 0..511 become 0..255, 0..255.
    for (std::size_t i = 0; i < SlotCount; ++i) data_[i] = static_cast<std::uint8_t>(TestRampStart + i);
    patternStarted_ = true;
  }
  const std::uint8_t last = data_[SlotCount - 1];
  // Every slot but the first drops by one (0 wraps to 255) and slot 0 takes the old last value, so
  // the ramp moves one slot along: 0,1,2,… becomes 255,0,1,….
  for (std::size_t i = 1; i < SlotCount; ++i) --data_[i];
  data_[0] = last;
  MarkChanged(now);
}

// ---- state ----

void TDmxBlock::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  // The handler may refuse only an enable; disabling always goes ahead.
  if (enabled && OnEnableChange && !OnEnableChange(*this, true)) return;
  TDmxAreaOwner* owner = AreaOwner();
  // The other direction's block of the same index is switched off before this one's flag is set,
  // so both are never enabled together.
  if (enabled && owner && owner->ExclusiveDirection() != 0) {
    const std::int32_t index = IndexInOwner();
    if (InInArea()) {
      owner->SetOutBlockEnabled(index, false);
    } else {
      owner->SetInBlockEnabled(index, false);
    }
  }
  enabled_ = enabled;
  if (enabled) {
    UpdateStatus(1);
  } else {
    // Disabling clears the levels and restarts the test pattern on the next enable; MarkChanged(0)
    // sets both times to 0, so the UpdateStatus(0) that follows finds them cleared and does not
    // mark a second change.
    data_.fill(0);
    patternStarted_ = false;
    updateTime_ = 0;
    MarkChanged(0);
    UpdateStatus(0);
  }
  // Told after every enable or disable, with asking false.
  if (OnEnableChange) OnEnableChange(*this, false);
  AnnounceAllChanged();
}

void TDmxBlock::UpdateStatus(int state) {
  // A block that stops receiving shows its data as changed, unless that has just been done.
  const bool alreadyCleared = changeTime_ == 0 && updateTime_ == 0;
  // Only states 0 and 1 end receiving; states 2 and 3 leave the data alone.
  if ((StatusWord() & BlockReceiving) && state < 2 && !alreadyCleared) {
    updateTime_ = 0;
    MarkChanged(0);
  }
  // State 1 on a disabled block counts as off; on an enabled one it clears all three bits, which
  // Level reads as 1.
  if (state == 0 || (state == 1 && !enabled_)) {
    SetStatusBits(BlockReceiving | BlockReceivingHigh, false);
    SetStatusBits(BlockIdle, true);
  } else {
    SetStatusBits(BlockReceiving, state > 1);
    SetStatusBits(BlockReceivingHigh, state == 3);
    SetStatusBits(BlockIdle, false);
  }
}

int TDmxBlock::Level() const {
  const std::uint32_t status = StatusWord();
  if (status & BlockReceivingHigh) return 3;
  if (status & BlockReceiving) return 2;
  return (status & BlockIdle) ? 0 : 1;
}

std::int32_t TDmxBlock::GetStateIndex() {
  // A disabled block gives 4 whatever its status bits; an enabled one maps Levels 0 and 1 to 1.
  if (!enabled_) return 4;
  switch (Level()) {
    case 2: return 2;
    case 3: return 3;
    default: return 1;
  }
}

// ---- addressing ----

void TDmxBlock::SetAddress(std::uint16_t& field, std::uint16_t value) {
  // field is group_ or universe_. A refusal keeps the old value but the change is still announced.
  if (field == value) return;
  if (!OnAddressChange || OnAddressChange(*this)) field = value;
  AnnounceAllChanged();
}

void TDmxBlock::SetGroup(std::uint16_t group) { SetAddress(group_, group); }
void TDmxBlock::SetUniverse(std::uint16_t universe) { SetAddress(universe_, universe); }

// Goes through SetField with no broadcast, so SetId compares and announces and SetSourceKind
// stores values above 2 as 0.
void TDmxBlock::SetNumber(std::uint16_t number) { SetField(FK_Word, BlockField_Number, false, &number); }

void TDmxBlock::SetId(std::uint8_t id) { SetField(FK_Byte, BlockField_Id, false, &id); }

void TDmxBlock::SetSourceKind(std::uint8_t kind) { SetField(FK_ByteKind, BlockField_SourceKind, false, &kind); }

// ---- place in the tree ----

TDmxArea* TDmxBlock::Area() const { return dynamic_cast<TDmxArea*>(Owner()); }

TDmxAreaOwner* TDmxBlock::AreaOwner() const {
  const TDmxArea* area = Area();
  // The chain is block, its owning area, then the area's owner; any link that is missing or of
  // another type gives nullptr.
  return area ? dynamic_cast<TDmxAreaOwner*>(area->Owner()) : nullptr;
}

bool TDmxBlock::InInArea() const {
  const TDmxArea* area = Area();
  return area && area->IsIn();
}

// ---- destruction ----

void TDmxBlock::BeforeDestruction() {
  // References elsewhere that are bound to this block go with it.
  for (TDmxArea* area : AreaRegistry().Areas()) {
    // Areas that are being destroyed are skipped: their blocks and source lists go with them.
    if (!area->IsIn() || area->HasFlag(ofDestroying)) continue;
    for (std::int32_t i = 0; i < area->BlockCount(); ++i) {
      TDmxBlock* block = area->Block(i);
      if (block != this && block->sources_) block->sources_->ForgetSource(this);
    }
  }
  // Cleared here, so the destructor's Free gets nullptr instead of this list a second time.
  TSobject::Free(std::exchange(sources_, nullptr));
  TVornnetObject::BeforeDestruction();
}

// ---- deferred requests and messages ----

void TDmxBlock::HandleDeferred(std::int32_t code, std::int32_t argument) {
  switch (code) {
    // Times are stamped in days, the unit of NowDays; the base class still sees every code.
    case BlockStampCommandTime: commandTime_ = NowDays(); break;
    case BlockStampHoldTime: holdTime_ = NowDays(); break;
    case BlockClearHoldTime: holdTime_ = 0; break;
    default: break;
  }
  TVornnetObject::HandleDeferred(code, argument);
}

void TDmxBlock::Dispatch(TObjectMessage& message) {
  // Going offline clears only the receiving bits and leaves BlockIdle unchanged, so an enabled
  // block then reads as Level 1.
  if (message.Msg == vmSetOffline && message.WParam == vmSetOfflineCode)
    SetStatusBits(BlockReceiving | BlockReceivingHigh, false);
  TVornnetObject::Dispatch(message);
}

// ---- streams ----

void TDmxBlock::StoreFields(TSWriter& writer) {
  TVornnetObject::StoreFields(writer);
  // LoadFields reads the same values in the same order and widths; changing one requires changing
  // the other.
  writer.WriteValue<std::uint8_t>(persistedByte_);
  writer.WriteValue<std::uint8_t>(enabled_ ? 1 : 0);
  writer.WriteValue<std::uint8_t>(testPattern_ ? 1 : 0);
  writer.WriteValue<std::uint8_t>(sourceFilter_);
  writer.WriteValue<std::uint16_t>(group_);
  writer.WriteValue<std::uint16_t>(universe_);
}

void TDmxBlock::LoadFields(TSReader& reader) {
  TVornnetObject::LoadFields(reader);
  persistedByte_ = reader.ReadValue<std::uint8_t>();
  enabled_ = reader.ReadValue<std::uint8_t>() != 0;
  testPattern_ = reader.ReadValue<std::uint8_t>() != 0;
  sourceFilter_ = reader.ReadValue<std::uint8_t>();
  group_ = reader.ReadValue<std::uint16_t>();
  universe_ = reader.ReadValue<std::uint16_t>();
}

void TDmxBlock::StoreSubObjects(TSWriter& writer) { writer.Put(sources_); }

void TDmxBlock::LoadSubObjects(TSReader& reader) {
  Owned<TSobject> record = reader.Get();
  // An empty record is accepted and clears the block's source list; the block takes ownership only
  // after the type check passes.
  if (record && !dynamic_cast<TAcnDevs*>(record.get()))
    throw EStreamError("The source list record of " + GetName() + " holds no source list");
  SetSources(static_cast<TAcnDevs*>(record.release()));
}

void TDmxBlock::SetSources(TAcnDevs* sources) {
  if (sources == sources_) return;
  TSobject::Free(std::exchange(sources_, sources));
  // The list lives outside the sub-object tree, so it is given its owner here and visited by
  // Iterate beside the children.
  if (sources_) sources_->SetOwnerOutsideTree(this);
}

TAcnDevs& TDmxBlock::EnsureSources() {
  if (!sources_) SetSources(Create<TAcnDevs>());
  return *sources_;
}

// ---- settings store ----

void TDmxBlock::SaveBlockValues(TValueStore& store, const std::string& section) {
  // An empty name deletes the key, so a later load keeps whatever name the block has then.
  if (NameOrEmpty().empty()) {
    store.DeleteKey(section, "Name");
  } else {
    store.WriteString(section, "Name", NameOrEmpty());
  }
  store.WriteBool(section, "Enabled", enabled_);
  store.WriteInteger(section, "G", group_);
  store.WriteInteger(section, "U", universe_);
  store.WriteInteger(section, "S", number_);
  store.WriteInteger(section, "ID", id_);
  store.WriteInteger(section, "SK", sourceKind_);
}

void TDmxBlock::LoadBlockValues(TValueStore& store, const std::string& section, std::int32_t index) {
  // Stored numbers are cut to the width of their field, as a file may hold anything.
  auto readWord = [&](std::string_view key, std::int32_t fallback) {
    // Out-of-range values are clamped, not wrapped: 70000 gives 65535 and -5 gives 0.
    return static_cast<std::uint16_t>(std::clamp(store.ReadInteger(section, key, fallback), 0, 0xFFFF));
  };
  auto readByte = [&](std::string_view key) {
    return static_cast<std::uint8_t>(std::clamp(store.ReadInteger(section, key, 0), 0, 0xFF));
  };
  SetName(store.ReadString(section, "Name", NameOrEmpty()));
  // Goes through SetEnabled, so loading can be refused by OnEnableChange and can switch off the
  // paired block of the other area.
  SetEnabled(store.ReadBool(section, "Enabled", false));
  SetGroup(readWord("G", 0));
  // Missing keys number blocks by position: index 2 gives universe 2 and number 3.
  SetUniverse(readWord("U", index));
  SetNumber(readWord("S", index + 1));
  SetId(readByte("ID"));
  SetSourceKind(readByte("SK"));
}

}  // namespace kyt
