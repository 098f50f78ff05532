#pragma once
// The process-wide tree-change bracket: every insertion into or removal from a sub-object collection,
// and every single delivery to a listener, happens inside it, so a delivery never sees a half-changed
// collection. It is re-entrant on one thread.
#include <cstdint>

namespace kyt {

void BeginTreeChange();
void EndTreeChange();
// How many holders the bracket has right now (for diagnostics and tests).
std::int32_t TreeChangeCount();

class TreeChangeGuard {
 public:
  TreeChangeGuard() { BeginTreeChange(); }
  ~TreeChangeGuard() { EndTreeChange(); }
  TreeChangeGuard(const TreeChangeGuard&) = delete;
  TreeChangeGuard& operator=(const TreeChangeGuard&) = delete;
};

}  // namespace kyt
