/*
 * Implements a non-owning multi-object selection that poses as a single TVornObject, so drag and
 * delete code can treat one object or many alike through DraggedObjects.
 */
#include "model/drag_collection.h"

#include <algorithm>
#include <utility>

#include "model/class_registry.h"

namespace kyt {

TSDdragCollection::TSDdragCollection(std::vector<TVornObject*> objects) : objects_(std::move(objects)) {
  RaiseFlags(ofSilentDelete);
  // An empty list or a null first entry leaves the type id 0; later objects never affect the
  // caption.
  if (!objects_.empty() && objects_.front()) firstTypeId_ = objects_.front()->TypeId() & 0xFFFF;
}

bool TSDdragCollection::Holds(const TVornObject* object) const {
  return std::any_of(objects_.begin(), objects_.end(),
                     [object](const TVornObject* member) { return IsInChain(member, object); });
}

// Example: three objects whose first has type id 0x00010007 give "Collection of 3 " plus
// TypeName(7) plus "s".
std::string TSDdragCollection::GetCaption() {
  return "Collection of " + std::to_string(objects_.size()) + " " + TypeName(firstTypeId_) + "s";
}

std::string TSDdragCollection::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a,
                                            std::int32_t number) {
  // The text field 0 shows the caption in place of a name.
  if (kind == 0 && fieldId == 0) return GetCaption();
  return TVornObject::GetFieldText(kind, fieldId, a, number);
}

std::vector<TVornObject*> DraggedObjects(TVornObject* dragged) {
  // A collection yields its members in selection order; null yields an empty list.
  if (auto* collection = dynamic_cast<TSDdragCollection*>(dragged)) return collection->Objects();
  if (dragged) return {dragged};
  return {};
}

}  // namespace kyt
