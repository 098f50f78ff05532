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
  if (BoundObject()) Refresh();
}

void TsaEdit::Bind(TVornObject* object) {
  if (!binding_.Bind(object)) return;
  Refresh();
  if (OnDataChanged) OnDataChanged();
}

void TsaEdit::Refresh() {
  lastShown_ = ShownFieldText(BoundObject(), FieldKind(), static_cast<std::int32_t>(FieldId()), options_);
  setText(QString::fromStdString(lastShown_));
  if (isEnabled() && BoundObject()) selectAll();
}

bool TsaEdit::Commit() {
  const std::string typed = text().toStdString();
  if (!BoundObject() || typed == lastShown_) return false;
  const std::optional<TFieldValue> value = FieldValueFromText(FieldKind(), typed, options_);
  if (!value) return false;  // the text stays as typed until the next refresh or Escape
  lastShown_ = typed;
  if (Deliver(*value)) return true;
  Refresh();
  return false;
}

bool TsaEdit::Deliver(const TFieldValue& value) {
  if (OnSetField) return OnSetField(this, BoundObject(), value, FieldId(), FieldKind());
  return binding_.Write(value.Data());
}

void TsaEdit::HandleNotification(const TListenerMessage& message) {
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
      Refresh();
      if (OnDataChanged) OnDataChanged();
      break;
    case vnNameChanged:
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
  if (myLabel_) myLabel_->setVisible(visible);
}

void TsaEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Commit();
      event->accept();
      return;
    case Qt::Key_Escape:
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
  if (event->reason() != Qt::PopupFocusReason && CommitsOnFocusLoss()) Commit();
}

void TsaEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) selectAll();
}

void TsaEdit::wheelEvent(QWheelEvent* event) {
  if (!wheelInc_ || !BoundObject()) {
    QLineEdit::wheelEvent(event);
    return;
  }
  const int delta = event->angleDelta().y();
  const int step = delta > 0 ? 1 : delta < 0 ? -1 : 0;
  if (step != 0) {
    if (OnIncField) {
      OnIncField(this, BoundObject(), step, 0, FieldId(), FieldKind());
    } else {
      binding_.Increment(step);
    }
  }
  event->accept();
}

}  // namespace kyt
