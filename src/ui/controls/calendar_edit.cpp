/*
 * Binds a date edit with a popup calendar to one date field of an object. Bind loads the field; a
 * date the operator picks is turned into a day count and written through the binding; data-changed
 * notifications reload the shown date, and deletion of the object unbinds it. Reload raises
 * updating_ around its own setDate, so the dateChanged signal it triggers is not written back to
 * the object.
 */
#include "ui/controls/calendar_edit.h"

#include <cmath>

#include "model/announce.h"
#include "model/vorn_object.h"

namespace kyt {
namespace {
const QDate DayZero(1899, 12, 30);
}  // namespace

// The fraction of a day is dropped: 2.75 floors to 2, which gives 1900-01-01, and -0.5 floors to
// -1, which gives 1899-12-29.
QDate DateOfDays(double days) { return DayZero.addDays(static_cast<qint64>(std::floor(days))); }

double DaysOfDate(const QDate& date) { return static_cast<double>(DayZero.daysTo(date)); }

TLmdVornCalendarEdit::TLmdVornCalendarEdit(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent)
    : QDateEdit(parent), binding_(listeners, statusList, *this) {
  binding_.Kind = FK_Date;
  setCalendarPopup(true);
  connect(this, &QDateEdit::dateChanged, this, &TLmdVornCalendarEdit::DateChosen);
}

TLmdVornCalendarEdit::~TLmdVornCalendarEdit() { destroying_ = true; }

void TLmdVornCalendarEdit::Bind(TVornObject* object) {
  if (binding_.Bind(object)) Reload();
}

void TLmdVornCalendarEdit::Reload() {
  ++updating_;
  TVornObject* object = BoundObject();
  // With no bound object, day 0, which is DayZero itself, is shown.
  setDate(DateOfDays(object ? object->GetFieldDate(static_cast<std::int32_t>(FieldId())) : 0.0));
  --updating_;
}

void TLmdVornCalendarEdit::DateChosen(const QDate& date) {
  if (updating_ > 0 || !BoundObject()) return;
  const double days = DaysOfDate(date);
  binding_.Write(&days);
}

void TLmdVornCalendarEdit::HandleNotification(const TListenerMessage& message) {
  if (!binding_.Concerns(message)) return;
  if (message.Msg == vnDataChanged) Reload();
  // A bound object about to be deleted is unbound, so nothing is read from it or written to it
  // afterwards.
  if (message.Msg == vnToBeDeleted) Bind(nullptr);
}

}  // namespace kyt
