#pragma once
// The form in which every notification reaches a listener, and the listener interface itself.
#include <cstdint>

#include "model/announce.h"

namespace kyt {

class TVornObject;

// Five words: Msg, Extra, two zero words, Obj. The status list's vnStatusBits record carries the
// status bits in Extra and the data bits in the third word.
struct TListenerMessage {
  std::uint32_t Msg = 0;
  std::intptr_t Extra = 0;  // a field kind, or for vnExchanged the new object
  std::uint32_t Word3 = 0;
  std::uint32_t Word4 = 0;
  TVornObject* Obj = nullptr;

  std::uint32_t StatusBits() const { return static_cast<std::uint32_t>(Extra); }
  std::uint32_t DataBits() const { return Word3; }
};

inline TListenerMessage NotificationMessage(std::uint32_t message, TVornObject* object, std::intptr_t extra) {
  return {message, extra, 0, 0, object};
}

inline TListenerMessage StatusBitsMessage(TVornObject* object, std::uint32_t statusBits, std::uint32_t dataBits) {
  return {vnStatusBits, static_cast<std::intptr_t>(statusBits), dataBits, 0, object};
}

// Anything that hears notifications: browsers, frames, field controls, event relays. Numbers a
// listener does not handle are simply ignored by it.
class TListener {
 public:
  virtual ~TListener() = default;
  virtual void HandleNotification(const TListenerMessage& message) = 0;
  // A user-interface listener that is being torn down answers true; the status list then skips it.
  virtual bool IsBeingDestroyed() const { return false; }
};

}  // namespace kyt
