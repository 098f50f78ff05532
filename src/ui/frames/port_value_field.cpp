/*
 * Builds the caption, right-aligned edit and up-down of one port value, and routes every way of
 * asking for a value through Request. Request snaps the up-down back to shown_ and calls OnRequest
 * only for a different value. Only Show changes shown_. The edit is rewritten from shown_ when
 * editing finishes, after Enter, and on Show unless the operator is typing.
 */
#include "ui/frames/port_value_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "platform/text_reading.h"
#include "ui/controls/up_down.h"

namespace kyt {

TPortValueField::TPortValueField(const QString& panelName, const QString& labelName, const QString& editName,
                                 const QString& upDownName, QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), edit_(new QLineEdit(this)), upDown_(new TUpDown(this)) {
  setObjectName(panelName);
  label_->setObjectName(labelName);
  label_->setBuddy(edit_);
  edit_->setObjectName(editName);
  edit_->setAlignment(Qt::AlignRight);
  edit_->setMaximumWidth(70);
  edit_->installEventFilter(this);
  upDown_->setObjectName(upDownName);
  upDown_->setFixedSize(18, edit_->sizeHint().height());  // the arrows fit beside the edit, not above it
  upDown_->SetAssociate(edit_);
  // A step moves the up-down's own position; the field puts the reported one back at once.
  upDown_->OnStepped = [this](std::int32_t position) { Request(position); };
  connect(edit_, &QLineEdit::returnPressed, this, &TPortValueField::TypedValueConfirmed);
  connect(edit_, &QLineEdit::editingFinished, this, &TPortValueField::ShowPosition);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label_);
  layout->addStretch();
  layout->addWidget(edit_);
  layout->addWidget(upDown_);
}

void TPortValueField::Show(const std::string& caption, std::int32_t min, std::int32_t max, std::int32_t position) {
  label_->setText(QString::fromStdString(caption));
  upDown_->SetRange(min, max);
  upDown_->SetPosition(position);
  // shown_ is read back from the up-down after SetPosition, so the two always agree.
  shown_ = upDown_->Position();
  // A report arriving while the operator is typing leaves the typed digits in place.
  if (!edit_->hasFocus() || !edit_->isModified()) ShowPosition();
}

std::int32_t TPortValueField::Position() const { return shown_; }

void TPortValueField::Request(std::int32_t position) {
  // The up-down goes back first; for example with shown_ 5, a step to 6 puts the up-down back at 5
  // and passes 6 to OnRequest.
  upDown_->SetPosition(shown_);
  if (position != shown_ && OnRequest) OnRequest(position);
}

void TPortValueField::TypedValueConfirmed() {
  const std::string text(platform::TrimBlanks(edit_->text().toStdString()));
  const std::optional<std::int32_t> typed = platform::WholeNumber<std::int32_t>(text);
  ShowPosition();
  // The edit is reset before the range check, so a non-number or out-of-range entry is simply
  // replaced. With range 0..15, typing 20 shows the old value and requests nothing.
  if (typed && *typed >= upDown_->Min() && *typed <= upDown_->Max()) Request(*typed);
}

void TPortValueField::ShowPosition() {
  edit_->setText(QString::number(shown_));
  edit_->setModified(false);
}

bool TPortValueField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      upDown_->Step(key == Qt::Key_Up ? 1 : -1);
      // Consuming the key keeps the edit from handling Up or Down itself.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kyt
