/*
 * Keeps the painted cells in a vector sorted by object pointer, with each new cell inserted before
 * the other cells of its object. Repaint queries merge the rectangles of one object's matching
 * cells into a single pending rectangle.
 */
#include "ui/browser/visible_items.h"

#include <functional>

namespace kyt {
namespace {
bool ObjectBefore(const TVisibleItem& item, const TVornObject* object) {
  // std::less gives a total order on pointers even between unrelated objects, and both the inserts
  // and the lookups depend on that order.
  return std::less<const TVornObject*>()(item.Object, object);
}
}  // namespace

void TPixelRect::Merge(const TPixelRect& other) {
  if (other.Empty()) return;
  // An empty rectangle adds nothing, and merging into an empty one simply copies the other.
  if (Empty()) {
    *this = other;
    return;
  }
  Left = std::min(Left, other.Left);
  Top = std::min(Top, other.Top);
  Right = std::max(Right, other.Right);
  Bottom = std::max(Bottom, other.Bottom);
}

std::vector<TVisibleItem>::const_iterator TVisibleColl::FirstOf(const TVornObject* object) const {
  return std::lower_bound(items_.begin(), items_.end(), object, ObjectBefore);
}

void TVisibleColl::Add(const TVisibleItem& item) {
  // Newest first among the items of one object.
  items_.insert(std::lower_bound(items_.begin(), items_.end(), item.Object, ObjectBefore), item);
}

bool TVisibleColl::CollectRepaint(const TVornObject* object, std::uint32_t statusBits, std::uint32_t dataBits,
                                  bool matchAll, TPixelRect& pending) const {
  bool merged = false;
  for (auto it = FirstOf(object); it != items_.end() && it->Object == object; ++it) {
    // A cell matches when its status mask shares a bit with statusBits or its data mask shares one
    // with dataBits; for example, StatusMask 4 against statusBits 6 matches.
    if (!matchAll && (it->StatusMask & statusBits) == 0 && (it->DataMask & dataBits) == 0) continue;
    pending.Merge(it->Rect);
    merged = true;
  }
  return merged;
}

}  // namespace kyt
