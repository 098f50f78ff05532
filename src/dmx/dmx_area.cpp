/*
 * Manages a DMX area's blocks as its sub-objects: it creates and names them, passes area-wide
 * settings down to them, and writes incoming levels into the blocks whose universe range the
 * levels cover. Every area is listed in the area registry for its lifetime, and binding walks that
 * list to point each In block's source references at the Out block that has the device and name
 * they give. The kind, stream value, source filter and no-relay flag are streamed as fields, and
 * loading refuses any sub-object that is not a DMX block.
 */
#include "dmx/dmx_area.h"

#include <algorithm>

#include "dmx/area_registry.h"
#include "dmx/source_list.h"
#include "model/errors.h"
#include "model/object_stream.h"

namespace kyt {
namespace {

// Binds the references of the In area's source lists that name a block of the Out area.
void BindReferences(TDmxArea& out, const TDmxArea& in) {
  // A reference binds only when its device is the Out area's device name and its source name is a
  // block's name; the first matching block wins.
  const std::string device = out.DeviceName();
  for (std::int32_t i = 0; i < in.BlockCount(); ++i) {
    const TAcnDevs* sources = in.Block(i)->Sources();
    for (std::int32_t r = 0; sources && r < sources->ReferenceCount(); ++r) {
      TDeviceRef* reference = sources->ReferenceAt(r);
      if (reference->SourceDevice() != device) continue;
      for (std::int32_t o = 0; o < out.BlockCount(); ++o) {
        TDmxBlock* block = out.Block(o);
        if (reference->SourceName() != block->GetName()) continue;
        reference->Bind(block);
        break;
      }
    }
  }
}

}  // namespace

TDmxArea::TDmxArea() : TDmxArea(akNone) {}

TDmxArea::TDmxArea(TAreaKind kind) : kind_(kind) { AreaRegistry().Add(this); }

TDmxArea::~TDmxArea() { AreaRegistry().Remove(this); }

// ---- blocks ----

TDmxBlock* TDmxArea::Block(std::int32_t index) const { return static_cast<TDmxBlock*>(SubAt(index)); }

void TDmxArea::SetCount(std::int32_t count) {
  count = std::max(count, 0);
  while (BlockCount() > count) DeleteSub(Block(BlockCount() - 1), true);
  EnsureSubObjects();
  while (BlockCount() < count) {
    TDmxBlock* block = NewBlock();
    AddSub(block, true);
    // When AddSub did not place the block, it is freed and growth stops, leaving fewer blocks than
    // asked for.
    if (IndexOfSub(block) < 0) {  // the insertion was taken over elsewhere
      TSobject::Free(block);
      break;
    }
  }
  // Binding runs after every resize, so references follow the blocks that now exist.
  BindSources();
}

std::string TDmxArea::BlockNamePrefix() {
  TVornObject* owner = Owner();
  // Without an owner the name has no prefix, for example DmxBlock.3.
  if (!owner) return {};
  // A connection keeps its areas beside its sub-objects: its blocks are named after it.
  return (owner->IndexOfSub(this) < 0 ? owner->GetName() : GetName()) + ".";
}

TDmxBlock* TDmxArea::NewBlock() {
  TDmxBlock* block = OnCreateBlock ? OnCreateBlock() : nullptr;
  if (!block) {
    block = Create<TDmxBlock>();
    // A default block gets sources only in an In area; a block from OnCreateBlock is used as it
    // comes.
    if (IsIn()) block->EnsureSources();
  }
  // Numbers count from 1: made while the area holds two blocks, this one gets number 3 and a name
  // ending in DmxBlock.3.
  const auto number = static_cast<std::uint16_t>(BlockCount() + 1);
  block->SetStatusBits(BlockNoRelay, noRelay_ != 0);
  block->SetSourceFilter(sourceFilter_);
  block->SetNumber(number);
  block->OnData = OnData;
  block->SetName(BlockNamePrefix() + "DmxBlock." + std::to_string(number));
  if (TAcnDevs* sources = block->Sources()) sources->SetName(block->GetName() + " DMX Sources");
  return block;
}

bool TDmxArea::BlockEnabled(std::int32_t index) const {
  const TDmxBlock* block = Block(index);
  return block && block->Enabled();
}

void TDmxArea::SetBlockEnabled(std::int32_t index, bool enabled) {
  if (TDmxBlock* block = Block(index)) block->SetEnabled(enabled);
}

void TDmxArea::SetEnableChangeHandler(const TDmxBlock::EnableChangeHandler& handler) {
  for (std::int32_t i = 0; i < BlockCount(); ++i) Block(i)->OnEnableChange = handler;
}

void TDmxArea::SetSourceFilter(std::uint8_t filter) {
  sourceFilter_ = filter;
  for (std::int32_t i = 0; i < BlockCount(); ++i) Block(i)->SetSourceFilter(filter);
}

void TDmxArea::SetNoRelay(std::uint8_t noRelay) {
  noRelay_ = noRelay;
  for (std::int32_t i = 0; i < BlockCount(); ++i) Block(i)->SetStatusBits(BlockNoRelay, noRelay != 0);
}

int TDmxArea::ActivityLevel() const {
  int level = 0;
  // The scan stops as soon as the level reaches 3 or more.
  for (std::int32_t i = 0; i < BlockCount() && level < 3; ++i) level = std::max(level, Block(i)->Level());
  return level;
}

// ---- sources and data ----

void TDmxArea::BindSources() {
  // An area being destroyed may already hold freed blocks; it takes no part in binding.
  if (HasFlag(ofDestroying)) return;
  // Walks a copy of the registry, and each pair is bound Out to In whichever side called.
  for (TDmxArea* other : AreaRegistry().Areas()) {
    if (other->HasFlag(ofDestroying)) continue;
    if (IsOut() && other->IsIn()) BindReferences(*this, *other);
    if (IsIn() && other->IsOut()) BindReferences(*other, *this);
  }
}

void TDmxArea::WriteSpan(std::int64_t first, std::span<const std::uint8_t> levels, platform::Ipv4Address sender) {
  if (levels.empty()) return;
  // Example: first 10 with 5 levels covers 10 to 14. A block starting at 12 takes the levels from
  // index 2 into its slot 0, and a block starting at 8 takes all five starting at its slot 2.
  const std::int64_t last = first + static_cast<std::int64_t>(levels.size()) - 1;
  for (std::int32_t i = 0; i < BlockCount(); ++i) {
    TDmxBlock* block = Block(i);
    // Disabled blocks get neither the levels nor the sender.
    if (!block->Enabled()) continue;
    const std::int64_t start = block->Universe();
    if (start > last || start + block->Size() - 1 < first) continue;
    block->NoteSender(sender);
    if (start <= first) {
      block->WriteRange(levels, static_cast<std::int32_t>(first - start), true);
    } else {
      block->WriteRange(levels.subspan(static_cast<std::size_t>(start - first)), 0, true);
    }
  }
}

// ---- streams ----

void TDmxArea::Store(TSWriter& writer) {
  TVornObject::Store(writer);
  // options_ is written as raw bytes after the base data, so Load must read the same size in the
  // same order.
  writer.Write(options_, sizeof options_);
}

void TDmxArea::Load(TSReader& reader) {
  TVornObject::Load(reader);
  reader.Read(options_, sizeof options_);
}

void TDmxArea::StoreFields(TSWriter& writer) {
  TVornObject::StoreFields(writer);
  // Written at fixed widths; LoadFields must read them back in this order.
  writer.WriteValue<std::uint8_t>(kind_);
  writer.WriteValue<std::uint32_t>(streamValue_);
  writer.WriteValue<std::uint8_t>(sourceFilter_);
  writer.WriteValue<std::uint8_t>(noRelay_);
}

void TDmxArea::LoadFields(TSReader& reader) {
  TVornObject::LoadFields(reader);
  kind_ = static_cast<TAreaKind>(reader.ReadValue<std::uint8_t>());
  streamValue_ = reader.ReadValue<std::uint32_t>();
  sourceFilter_ = reader.ReadValue<std::uint8_t>();
  noRelay_ = reader.ReadValue<std::uint8_t>();
}

void TDmxArea::LoadSubObjects(TSReader& reader) {
  TVornObject::LoadSubObjects(reader);
  for (std::int32_t i = 0; i < SubCount(); ++i)
    if (!dynamic_cast<TDmxBlock*>(SubAt(i))) throw EStreamError("A DMX area holds an object that is no DMX block");
}

}  // namespace kyt
