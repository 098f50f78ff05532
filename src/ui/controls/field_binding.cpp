/*
 * Ties one control to at most one object. Bind swaps the object, drops the control's registration
 * and status-list subscriptions, and registers it again only when an object is set. Write and
 * Increment forward to the model's checked edit entries and answer false when nothing is bound.
 */
#include "ui/controls/field_binding.h"

#include "model/vorn_object.h"
#include "notify/listener_registry.h"
#include "notify/status_list.h"

namespace kyt {

TFieldBinding::TFieldBinding(TListenerRegistry& listeners, TStatuslist& statusList, TListener& control)
    : listeners_(listeners), statusList_(statusList), control_(control) {}

TFieldBinding::~TFieldBinding() {
  listeners_.UnregisterListener(&control_);
  statusList_.Unwatch(&control_);
}

bool TFieldBinding::Bind(TVornObject* object) {
  if (object == object_) return false;
  listeners_.UnregisterListener(&control_);
  // Subscriptions belong to the old object, so Watch must be called again after each Bind.
  statusList_.Unwatch(&control_);
  object_ = object;
  // Binding nullptr leaves the control unregistered.
  if (object_) listeners_.RegisterListener(&control_);
  return true;
}

void TFieldBinding::Watch(std::uint32_t statusMask, std::uint32_t dataMask) {
  if (object_) statusList_.Watch(object_, &control_, statusMask, dataMask);
}

void TFieldBinding::Unwatch() { statusList_.Unwatch(&control_); }

bool TFieldBinding::Write(const void* value) const {
  return object_ && EditField(object_, true, Kind, 0, FieldParam2, value, static_cast<std::int32_t>(FieldId));
}

bool TFieldBinding::Increment(std::int32_t step) const {
  return object_ && IncrementField(object_, true, Kind, 0, step, static_cast<std::int32_t>(FieldId));
}

}  // namespace kyt
