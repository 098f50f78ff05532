#pragma once
// The cells on screen, kept after every paint so that a change of an object repaints only the
// cells that show it. Items are sorted by object, so the cells of one object are found with one
// binary search.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace kyt {

class TVornObject;
struct TBrowserNode;

// A rectangle in the tree's viewport, in pixels; right and bottom are exclusive.
struct TPixelRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  bool Empty() const { return Right <= Left || Bottom <= Top; }
  void Merge(const TPixelRect& other);
  bool operator==(const TPixelRect&) const = default;
};

struct TVisibleItem {
  TVornObject* Object = nullptr;  // the field object of the cell, or the row object for its own cells
  TBrowserNode* Node = nullptr;
  TPixelRect Rect;
  std::uint32_t StatusMask = 0;
  std::uint32_t DataMask = 0;
};

class TVisibleColl {
 public:
  void Clear() { items_.clear(); }
  void Add(const TVisibleItem& item);
  int Count() const { return static_cast<int>(items_.size()); }

  // Merges into `pending` the cells of `object` whose masks meet the given status or data bits,
  // or every cell of the object with matchAll. Answers whether any cell was merged.
  bool CollectRepaint(const TVornObject* object, std::uint32_t statusBits, std::uint32_t dataBits, bool matchAll,
                      TPixelRect& pending) const;

 private:
  std::vector<TVisibleItem>::const_iterator FirstOf(const TVornObject* object) const;

  std::vector<TVisibleItem> items_;
};

}  // namespace kyt
