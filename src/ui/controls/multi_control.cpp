/*
 * Binds a multi-state control to an object's status object when it has one, and asks
 * RealTimeChanged, on binding and on each status report, whether to refresh the caption. TSRtField
 * keeps the status and data masks, and it subscribes again in the status list whenever they change
 * while a real-time object is bound.
 */
#include "ui/controls/multi_control.h"

#include "model/real_time.h"

namespace kyt {
namespace {

bool IsRealTime(const TVornObject* object) { return dynamic_cast<const TRealTime*>(object) != nullptr; }

}  // namespace

TSMultiControl::~TSMultiControl() {
  if (OnDestroy) OnDestroy(this);
}

void TSMultiControl::Bind(TVornObject* object) {
  TVornObject* target = object && object->StatusObject() ? object->StatusObject() : object;
  if (!Binding().Bind(target)) return;
  if (IsRealTime(target)) WatchStatus();
  if (RealTimeChanged(target, 0, 0)) RefreshCaption();
}

void TSMultiControl::HandleNotification(const TListenerMessage& message) {
  if (message.Msg != vnStatusBits) return TVrnControl::HandleNotification(message);
  // The handler hears every status report, including reports about objects this control does not
  // show; only reports about the bound object refresh the caption.
  const bool update = RealTimeChanged(message.Obj, message.DataBits(), message.StatusBits());
  if (update && Binding().Concerns(message)) RefreshCaption();
}

void TSRtField::SetStatusBits(std::uint32_t bits) {
  statusBits_ = bits;
  if (IsRealTime(BoundObject())) WatchStatus();
}

void TSRtField::SetStatusDataBits(std::uint32_t bits) {
  statusDataBits_ = bits;
  if (IsRealTime(BoundObject())) WatchStatus();
}

void TSRtField::WatchStatus() {
  // The status list joins masks; a changed mask takes a fresh subscription.
  Binding().Unwatch();
  if (statusBits_ != 0 || statusDataBits_ != 0) Binding().Watch(statusBits_, statusDataBits_);
}

bool TSRtField::RealTimeChanged(TVornObject* object, std::uint32_t dataBits, std::uint32_t statusBits) {
  bool update = true;
  if (OnRealTimeChanged) OnRealTimeChanged(this, object, update, dataBits, statusBits);
  return update;
}

}  // namespace kyt
