#pragma once
// What a monitor keeps of one block between two looks at it: the levels seen last and which of them
// the last look changed, the block's write rate and the last minute of its levels. A look copies
// the block's 512 levels and compares them; it is made at the display rate, never per write.
#include <bitset>
#include <cstdint>

#include "dmx/dmx_block.h"
#include "dmx/level_history.h"
#include "dmx/refresh_rate_meter.h"

namespace kyt {

class TUniverseWatch {
 public:
  using Changes = std::bitset<TDmxBlock::SlotCount>;

  // Reads the block's levels and write counter at nowMs (a clock that never goes back). Answers
  // whether any level differs from the last look; the first look counts every slot as changed.
  bool Look(const TDmxBlock& block, std::int64_t nowMs);

  const TDmxBlock::Levels& Levels() const { return levels_; }
  // The slots whose level the last look changed.
  const Changes& Changed() const { return changed_; }
  double UpdatesPerSecond() const { return meter_.UpdatesPerSecond(); }
  const TLevelHistory& History() const { return history_; }

 private:
  TDmxBlock::Levels levels_{};
  Changes changed_;
  bool looked_ = false;
  TRefreshRateMeter meter_;
  TLevelHistory history_;
};

}  // namespace kyt
