/*
 * Registers the object with the listener registry and turns each notification into a call to the
 * matching handler. A vnExchanged notification also moves the watched object over to its
 * replacement.
 */
#include "notify/vorn_mess.h"

#include "model/announce.h"

namespace kyt {

TCustomVornMess::~TCustomVornMess() { SetRegistered(false); }

void TCustomVornMess::SetRegistered(bool on) {
  // The guard keeps registry calls paired, so the destructor's unregistering is harmless when the
  // object was never registered.
  if (on == registered_) return;
  registered_ = on;
  if (on) {
    listeners_.RegisterListener(this);
  } else {
    listeners_.UnregisterListener(this);
  }
}

void TCustomVornMess::HandleNotification(const TListenerMessage& message) {
  const std::uint32_t msg = message.Msg;
  TVornObject* obj = message.Obj;
  switch (msg) {
    case vnDataChanged: OnDataChanged(msg, obj); break;
    case vnDataInc: OnDataInc(msg, obj); break;
    case vnInserted: OnIamInserted(msg, obj); break;
    case vnSubDeleted: OnSobjDeleted(msg, obj); break;
    case vnToBeDeleted: OnSobjToBeDeleted(msg, obj); break;
    case vnNameChanged: OnSObjNameChanged(msg, obj); break;
    case vnSubsDirty: OnSobjSubsdirty(msg, obj); break;
    case vnExchanged: Exchanged(message); break;
    case vnStatusChanged: OnSobjStatusChanged(msg, obj); break;
    default:
      // Any other broadcast number reaches OnGeneralMessage only when it is about the watched
      // object.
      if (msg >= vnFirstBroadcast && msg <= vnLastBroadcast && obj == watched_) OnGeneralMessage(msg, watched_);
      break;
  }
}

void TCustomVornMess::Exchanged(const TListenerMessage& message) {
  // For vnExchanged, Extra carries the replacement object's pointer.
  auto* replacement = reinterpret_cast<TVornObject*>(message.Extra);
  TVornObject* replaced = message.Obj;
  OnSObjExchanged(message.Msg, replaced);
  OnExchangeObject(replacement, replaced);
  // watched_ follows the exchange only when the replaced object was the one watched.
  if (watched_ != replaced) return;
  watched_ = replacement;
  OnSetNewObject(0, replacement);
}

}  // namespace kyt
