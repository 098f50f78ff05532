#include "dmx/universe_watch.h"

#include <cstring>

namespace kyt {

bool TUniverseWatch::Look(const TDmxBlock& block, std::int64_t nowMs) {
  meter_.Sample(nowMs, block.WriteCount());
  const TDmxBlock::Levels& data = block.Data();
  const bool changed = !looked_ || std::memcmp(levels_.data(), data.data(), data.size()) != 0;
  if (changed) {
    for (std::size_t slot = 0; slot < data.size(); ++slot) changed_[slot] = !looked_ || levels_[slot] != data[slot];
    levels_ = data;
    looked_ = true;
  } else {
    changed_.reset();
  }
  // Every bucket gets one record at least, so that steady levels show in the history too.
  if (changed || !history_.HasRecordAt(nowMs)) history_.Record(nowMs, levels_);
  return changed;
}

}  // namespace kyt
