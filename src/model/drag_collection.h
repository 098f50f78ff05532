#pragma once
// Several objects dragged or deleted together: a list that refers to them, in selection order,
// without owning them or becoming their owner. It is never part of the tree and is freed silently.
#include <string>
#include <vector>

#include "model/vorn_object.h"

namespace kyt {

class TSDdragCollection final : public TVornObject {
 public:
  explicit TSDdragCollection(std::vector<TVornObject*> objects);

  const std::vector<TVornObject*>& Objects() const { return objects_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(objects_.size()); }
  TVornObject* First() const { return objects_.empty() ? nullptr : objects_.front(); }
  // Whether one of the list's objects is the object or lies inside it.
  bool Holds(const TVornObject* object) const;

  // "Collection of <count> <type name of the first object>s".
  std::string GetCaption() override;
  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0,
                           std::int32_t number = 0) override;

 private:
  std::vector<TVornObject*> objects_;
  std::int32_t firstTypeId_ = 0;  // of the first object, its low 16 bits, kept for the caption
};

// The objects a drag carries: the members of a collection, or the one object.
std::vector<TVornObject*> DraggedObjects(TVornObject* dragged);

}  // namespace kyt
