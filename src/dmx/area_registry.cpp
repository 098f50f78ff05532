/*
 * Keeps live areas in a vector held by a function-local static; Add ignores null pointers and
 * duplicates, and Remove erases every entry equal to the pointer.
 */
#include "dmx/area_registry.h"

#include <algorithm>

namespace kyt {

void TAreaRegistry::Add(TDmxArea* area) {
  if (area && !Contains(area)) areas_.push_back(area);
}

void TAreaRegistry::Remove(TDmxArea* area) { std::erase(areas_, area); }

bool TAreaRegistry::Contains(const TDmxArea* area) const {
  return std::find(areas_.begin(), areas_.end(), area) != areas_.end();
}

TAreaRegistry& AreaRegistry() {
  static TAreaRegistry registry;
  return registry;
}

}  // namespace kyt
