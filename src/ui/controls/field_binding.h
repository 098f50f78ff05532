#pragma once
// The tie of one field-bound control to one field of one object: the object (never owned), the
// field's kind and id, and the control's listener registration, held only while an object is bound
// so an unbound control hears nothing. Writes go through the model's checked edit entry.
#include <cstdint>

#include "model/field_kind.h"
#include "notify/listener.h"

namespace kyt {

class TListenerRegistry;
class TStatuslist;
class TVornObject;

class TFieldBinding {
 public:
  TFieldBinding(TListenerRegistry& listeners, TStatuslist& statusList, TListener& control);
  // Unregisters the control and drops its status-list subscriptions.
  ~TFieldBinding();
  TFieldBinding(const TFieldBinding&) = delete;
  TFieldBinding& operator=(const TFieldBinding&) = delete;

  TVornObject* Object() const { return object_; }
  // Answers false when the object is already the bound one (nothing changes then).
  bool Bind(TVornObject* object);
  // Asks the status list for the object's status and data bits in the masks (vnStatusBits).
  void Watch(std::uint32_t statusMask, std::uint32_t dataMask);
  // Drops every status-list subscription of the control.
  void Unwatch();

  // Whether a notification is about the bound object.
  bool Concerns(const TListenerMessage& message) const { return object_ && message.Obj == object_; }

  TSFieldKind Kind = FK_Text;
  std::uint32_t FieldId = 0;
  std::uint16_t FieldParam2 = 0;  // handed to EditField with every write

  // EditField on the bound object with validation; false when unbound or refused.
  bool Write(const void* value) const;
  // IncrementField on the bound object with validation; false when unbound or nothing changed.
  bool Increment(std::int32_t step) const;

 private:
  TListenerRegistry& listeners_;
  TStatuslist& statusList_;
  TListener& control_;
  TVornObject* object_ = nullptr;
};

}  // namespace kyt
