#pragma once
// The process-wide list of live DMX areas. Areas add themselves when created and remove themselves
// when destroyed; binding sources by name across connections walks it. Used on the main thread only.
#include <vector>

namespace kyt {

class TDmxArea;

class TAreaRegistry {
 public:
  void Add(TDmxArea* area);
  void Remove(TDmxArea* area);
  // A copy, so that the caller may create or destroy areas while walking it.
  std::vector<TDmxArea*> Areas() const { return areas_; }
  bool Contains(const TDmxArea* area) const;

 private:
  std::vector<TDmxArea*> areas_;
};

TAreaRegistry& AreaRegistry();

}  // namespace kyt
