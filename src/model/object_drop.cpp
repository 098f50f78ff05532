// What the base object answers a drag and drop, and how it copies or moves dropped objects.
#include "model/drag_collection.h"
#include "model/vorn_object.h"

namespace kyt {

Owned<TVornObject> CopyObject(TVornObject& object, bool preserveNames) {
  Owned<TSobject> copy = object.Clone();
  auto* made = dynamic_cast<TVornObject*>(copy.get());
  if (!made) return nullptr;
  copy.release();
  Owned<TVornObject> result(made);
  if (!preserveNames && !result->NameOrEmpty().empty()) result->SetName("Copy of " + object.GetName());
  return result;
}

TVornObject* TVornObject::CanAcceptDrop(TVornObject* dragged, TDropMode& mode, TDragInfo& info) {
  if (auto* collection = dynamic_cast<TSDdragCollection*>(dragged)) {
    TVornObject* first = collection->First();
    return first ? CanAcceptDrop(first, mode, info) : nullptr;
  }
  if (!owner_) return nullptr;
  info.State = dsDragMove;
  return owner_->CanAcceptDrop(dragged, mode, info);
}

TVornObject* TVornObject::PerformDrop(TVornObject* dragged, TVornObject* target, const TDragInfo& info,
                                      TDropAction action) {
  TDropMode mode;
  TDragInfo asked = info;
  TVornObject* receiver = CanAcceptDrop(dragged, mode, asked);
  if (!receiver) return nullptr;
  if (receiver != this && receiver != owner_) return receiver->PerformDrop(dragged, target, info, action);
  if (action != daCopy && action != daMove) return nullptr;
  // Every object of a collection goes; the answer is the last one placed.
  TVornObject* result = nullptr;
  for (TVornObject* object : DraggedObjects(dragged)) {
    if (!object) continue;
    if (action == daMove) {
      // A move detaches the object from its owner instead of leaving a copy behind.
      if (TVornObject* moved = receiver->MoveSub(object, true, false, -1)) result = moved;
      continue;
    }
    Owned<TVornObject> copy = CopyObject(*object);
    if (!copy) continue;
    receiver->EnsureSubObjects();
    TVornObject* placed = copy.get();
    if (receiver->AddSub(placed, true) && placed->Owner() == receiver) {
      copy.release();
      result = placed;
    }
  }
  return result;
}

TFrameClass TVornObject::PropertyFrameClass() {
  TVornObject* target = NotifyTarget();
  return target && target != this ? target->PropertyFrameClass() : TFrameClass::None;
}

}  // namespace kyt
