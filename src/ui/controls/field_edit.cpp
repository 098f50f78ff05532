/*
 * Binds a line edit to one field. Refresh shows the text ShownFieldText gives and remembers it in
 * lastShown_. Commit writes only when the typed text differs from lastShown_: it parses the text
 * with FieldValueFromText and delivers it through OnSetField or the binding. The wheel and a
 * right-button drag (through drag_) step the field with Step, and EndDrag has the object announce
 * the change once. An up-down among the parent's direct children that names the edit as its
 * associate is paired on Bind and writes its position as typed text.
 */
#include "ui/controls/field_edit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>

#include "model/announce.h"
#include "model/vorn_object.h"

namespace kyt {

TsaEdit::TsaEdit(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent)
    : QLineEdit(parent), binding_(listeners, statusList, *this) {}

TsaEdit::~TsaEdit() { destroying_ = true; }

void TsaEdit::SetZeroAsOne(bool on) {
  if (options_.ZeroAsOne == on) return;
  options_.ZeroAsOne = on;
  // The offset changes the text shown for the same stored value, so the text is redrawn.
  if (BoundObject()) Refresh();
}

void TsaEdit::Bind(TVornObject* object) {
  if (!binding_.Bind(object)) return;
  // Tried on every Bind until an up-down is found; afterwards it is kept.
  PairWithUpDown();
  Refresh();
  if (OnDataChanged) OnDataChanged();
}

void TsaEdit::PairWithUpDown() {
  if (upDown_ || !parentWidget()) return;
  for (TUpDown* upDown : parentWidget()->findChildren<TUpDown*>(Qt::FindDirectChildrenOnly)) {
    if (upDown->Associate() != this) continue;
    upDown_ = upDown;
    upDown->OnStepped = [this](std::int32_t position) { UpDownStepped(position); };
    // The up-down starts with the edit's visibility.
    upDown->setVisible(isVisible());
    return;
  }
}

void TsaEdit::UpDownStepped(std::int32_t position) {
  // The position is written as typed text, so ZeroAsOne and the other options read it as usual.
  setText(QString::number(static_cast<std::int16_t>(position)));
  Commit();
}

void TsaEdit::Refresh() {
  TVornObject* object = BoundObject();
  // Only numeric kinds move the up-down; with ZeroAsOne a stored 0 sets position 1.
  if (upDown_ && object && IsEditedAsNumber(FieldKind())) {
    const std::int64_t value = object->GetFieldInt(FieldKind(), static_cast<std::int32_t>(FieldId()), 0, 0);
    upDown_->SetPosition(static_cast<std::int32_t>(value + (options_.ZeroAsOne ? 1 : 0)));
  }
  lastShown_ = ShownFieldText(object, FieldKind(), static_cast<std::int32_t>(FieldId()), options_);
  setText(QString::fromStdString(lastShown_));
  // Selected so that typing replaces the whole value.
  if (isEnabled() && object) selectAll();
}

bool TsaEdit::Commit() {
  const std::string typed = text().toStdString();
  // Unchanged text writes nothing.
  if (!BoundObject() || typed == lastShown_) return false;
  const std::optional<TFieldValue> value = FieldValueFromText(FieldKind(), typed, options_);
  if (!value) return false;  // the text stays as typed until the next refresh or Escape
  // Set before delivery, so a vnDataChanged raised by the write finds the text equal to lastShown_
  // and refreshes it.
  lastShown_ = typed;
  if (Deliver(*value)) return true;
  // Refused: the object's value comes back at once.
  Refresh();
  return false;
}

bool TsaEdit::Deliver(const TFieldValue& value) {
  if (OnSetField) return OnSetField(this, BoundObject(), value, FieldId(), FieldKind());
  return binding_.Write(value.Data());
}

void TsaEdit::HandleNotification(const TListenerMessage& message) {
  // Status changes refresh even over unsaved typing.
  if (message.Msg == vnStatusBits) {
    if (binding_.Concerns(message)) Refresh();
    return;
  }
  if (!binding_.Concerns(message)) return;
  switch (message.Msg) {
    case vnDataChanged:
      // The operator's typing stays until it is written or thrown away.
      if (text().toStdString() == lastShown_) Refresh();
      if (OnDataChanged) OnDataChanged();
      break;
    case vnDataInc:
      // Steps from the wheel or a drag always redraw the text.
      Refresh();
      if (OnDataChanged) OnDataChanged();
      break;
    case vnNameChanged:
      // A name change concerns only text field 0.
      if (FieldKind() == FK_Text && FieldId() == 0) Refresh();
      break;
    case vnToBeDeleted:
      Bind(nullptr);
      break;
    default:
      break;
  }
}

void TsaEdit::setVisible(bool visible) {
  QLineEdit::setVisible(visible);
  // The caption and up-down are shown and hidden with the edit.
  if (myLabel_) myLabel_->setVisible(visible);
  if (upDown_) upDown_->setVisible(visible);
}

void TsaEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Commit();
      // Accepted, so the key stops at the edit.
      event->accept();
      return;
    case Qt::Key_Escape:
      // Escape during a drag ends it first, so the object still announces the drag's change once.
      if (drag_.Armed()) EndDrag();
      Refresh();
      event->ignore();  // the key goes on to whoever holds the edit
      return;
    default:
      QLineEdit::keyPressEvent(event);
  }
}

void TsaEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  selectAll();
}

void TsaEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Losing focus to a popup, such as a menu, writes nothing.
  if (event->reason() != Qt::PopupFocusReason && CommitsOnFocusLoss()) Commit();
}

void TsaEdit::mousePressEvent(QMouseEvent* event) {
  // The right button arms a drag only with WheelInc on and an object bound; the press is not
  // passed on.
  if (event->button() == Qt::RightButton && wheelInc_ && BoundObject()) {
    setFocus(Qt::MouseFocusReason);
    selectAll();
    drag_.Arm();
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
  // The base positions the cursor first, then the whole text is selected.
  if (event->button() == Qt::LeftButton) selectAll();
}

void TsaEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_.Armed()) {
    QLineEdit::mouseMoveEvent(event);
    return;
  }
  event->accept();
  drag_.Move(event->globalPosition().toPoint(),
             [this](std::int32_t step, std::int32_t sideways) { return Step(step, sideways); });
}

void TsaEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton || !drag_.Armed()) {
    QLineEdit::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  EndDrag();
}

void TsaEdit::EndDrag() {
  // Each step announced itself; the object now tells once that the drag as a whole changed it.
  if (drag_.End() && BoundObject()) BoundObject()->FieldChanged(FK_Undefined, 0, false);
}

bool TsaEdit::Step(std::int32_t step, std::int32_t sideways) {
  // The sideways amount reaches only OnIncField; the binding's Increment takes the step alone.
  if (OnIncField) return OnIncField(this, BoundObject(), step, sideways, FieldId(), FieldKind());
  return binding_.Increment(step);
}

void TsaEdit::wheelEvent(QWheelEvent* event) {
  if (!wheelInc_ || !BoundObject()) {
    QLineEdit::wheelEvent(event);
    return;
  }
  const int delta = event->angleDelta().y();
  // Each wheel event is a single step whatever its size: a delta of 240 still gives +1.
  if (delta != 0) Step(delta > 0 ? 1 : -1, 0);
  event->accept();
}

}  // namespace kyt
