/*
 * Holds the column definitions of one object class and keeps each column's Left offset in step
 * with the widths and hidden flags. CreateFrom and UpdateFrom rebuild the list from descriptors
 * and then call ComputeLefts themselves, so callers need not call it after them.
 */
#include "ui/browser/column_set.h"

#include <algorithm>

namespace kyt {

TColumndefs::TColumndefs(std::type_index objectClass) : objectClass_(objectClass) {}

TColumnDef* TColumndefs::At(int column) {
  return column >= 0 && column < Count() ? &defs_[static_cast<std::size_t>(column)] : nullptr;
}

const TColumnDef* TColumndefs::At(int column) const {
  return column >= 0 && column < Count() ? &defs_[static_cast<std::size_t>(column)] : nullptr;
}

bool TColumndefs::IsSortable(int column) const {
  return std::find(sortable_.begin(), sortable_.end(), column) != sortable_.end();
}

void TColumndefs::CreateFrom(const TLParamDef& descriptors, int count) {
  defs_.clear();
  for (int i = 0; i < count && i < static_cast<int>(descriptors.size()); ++i)
    defs_.push_back(TColumnDef{descriptors[static_cast<std::size_t>(i)], false, 0});
  ComputeLefts();
}

void TColumndefs::UpdateFrom(const TLParamDef& descriptors, int count, TVornObject* object) {
  count = std::min(count, static_cast<int>(descriptors.size()));
  while (Count() < count) defs_.push_back(TColumnDef{descriptors[defs_.size()], false, 0});
  defs_.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < defs_.size(); ++i) {
    const std::int32_t width = defs_[i].Descriptor.Width;
    defs_[i].Descriptor = descriptors[i];
    defs_[i].Descriptor.Width = width;
    defs_[i].Hidden = false;
  }
  filledFor_ = object;
  ComputeLefts();
}

void TColumndefs::ComputeLefts() {
  std::int32_t left = 0;
  for (TColumnDef& def : defs_) {
    def.Left = left;
    // A hidden column still gets a Left but adds no width: widths 50, 30 (hidden) and 20 give
    // Lefts 0, 50 and 50.
    if (!def.Hidden) left += def.Descriptor.Width;
  }
}

}  // namespace kyt
