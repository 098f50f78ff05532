#pragma once
// A connection's ordered list of DMX blocks: its In area (what it is given to put out, whose blocks
// name their sources) or its Out area (what it receives and offers to the rest of the system). The
// owner is the connection, which keeps its areas beside its own sub-objects. Every live area is
// listed in the area registry, through which sources are bound by name across connections.
#include <cstdint>
#include <functional>
#include <span>

#include "dmx/dmx_block.h"
#include "model/vorn_object.h"

namespace kyt {

enum TAreaKind : std::uint8_t {
  akNone = 0,
  akIn = 1,
  akOut = 2,
};

class TDmxArea : public TVornObject {
 public:
  using CreateBlockHandler = std::function<TDmxBlock*()>;

  TDmxArea();
  explicit TDmxArea(TAreaKind kind);
  ~TDmxArea() override;

  TAreaKind AreaKind() const { return kind_; }
  bool IsIn() const { return kind_ == akIn; }
  bool IsOut() const { return kind_ == akOut; }

  // Deletes blocks from the end, or appends new ones, until the area holds count blocks; then binds
  // sources. Needs the owner set first, since new blocks are named after it.
  void SetCount(std::int32_t count);
  std::int32_t BlockCount() const { return std::max(SubCount(), 0); }
  TDmxBlock* Block(std::int32_t index) const;
  // The number of blocks of an In area; 0 for an Out area.
  std::int32_t InBlockCount() const { return IsIn() ? BlockCount() : 0; }
  // False, and ignored, for an index out of range.
  bool BlockEnabled(std::int32_t index) const;
  void SetBlockEnabled(std::int32_t index, bool enabled);
  void SetEnableChangeHandler(const TDmxBlock::EnableChangeHandler& handler);

  // Both options are handed on to every block (NoRelay as the block's no-relay status bit).
  std::uint8_t SourceFilter() const { return sourceFilter_; }
  void SetSourceFilter(std::uint8_t filter);
  std::uint8_t NoRelay() const { return noRelay_; }
  void SetNoRelay(std::uint8_t noRelay);
  // A value the owning connection may keep with the area.
  std::uint32_t AreaValue() const { return areaValue_; }
  void SetAreaValue(std::uint32_t value) { areaValue_ = value; }

  // The highest level among the blocks (0 without blocks).
  int ActivityLevel() const;

  // Binds the references of In-area source lists to blocks of Out areas, matching device and block
  // names exactly: an Out area offers its blocks to every In area, an In area looks in every Out area.
  void BindSources();

  // Writes n levels starting at flat slot address first into every enabled block whose range
  // Universe .. Universe + Size - 1 overlaps them, noting the sender on each (0.0.0.0: not known).
  void WriteSpan(std::int64_t first, std::span<const std::uint8_t> levels,
                 platform::Ipv4Address sender = platform::Ipv4Address::Any());

  // Handed to every block the area creates.
  TDmxBlock::DataHandler OnData;
  // Makes the blocks the area appends; empty: plain DMX blocks.
  CreateBlockHandler OnCreateBlock;

  void StoreFields(TSWriter& writer) override;
  void LoadFields(TSReader& reader) override;
  void Store(TSWriter& writer) override;
  void Load(TSReader& reader) override;
  // Only DMX blocks are accepted from a stream.
  void LoadSubObjects(TSReader& reader) override;

 private:
  TDmxBlock* NewBlock();
  std::string BlockNamePrefix();

  std::uint32_t streamValue_ = 0;  // kept only for the stream record
  TAreaKind kind_ = akNone;
  std::uint8_t options_[2] = {0, 0};  // kept only for the object record
  std::uint8_t sourceFilter_ = 0;
  std::uint8_t noRelay_ = 0;
  std::uint32_t areaValue_ = 0;
};

}  // namespace kyt
