#pragma once
// A date edit with a drop-down calendar bound to an FK_Date field (days since 1899-12-30). A date
// the operator picks is written through the model's checked edit entry at once; the shown date
// follows the object's data-changed notifications.
#include <QDateEdit>

#include "notify/listener.h"
#include "ui/controls/field_binding.h"

namespace kyt {

// Days since 1899-12-30, the count FK_Date fields store, and back.
QDate DateOfDays(double days);
double DaysOfDate(const QDate& date);

class TLmdVornCalendarEdit : public QDateEdit, public TListener {
  Q_OBJECT

 public:
  TLmdVornCalendarEdit(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent = nullptr);
  ~TLmdVornCalendarEdit() override;

  std::uint32_t FieldId() const { return binding_.FieldId; }
  void SetFieldId(std::uint32_t fieldId) { binding_.FieldId = fieldId; }
  TVornObject* BoundObject() const { return binding_.Object(); }

  void Bind(TVornObject* object);
  void Reload();

  void HandleNotification(const TListenerMessage& message) override;
  bool IsBeingDestroyed() const override { return destroying_; }

 private:
  void DateChosen(const QDate& date);

  TFieldBinding binding_;
  int updating_ = 0;
  bool destroying_ = false;
};

}  // namespace kyt
