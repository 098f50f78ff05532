/*
 * Paints a field-bound control whose caption is the bound field's text, and handles input
 * according to its mode. In Mode_Button a left click, Space or Return calls OnClick. In Mode_Fader
 * the wheel steps the field, and with wheel increments on, a right-button drag steps it too. A
 * left drag of a bound control starts an object drag, and dropped objects go to the drop menu.
 * Notifications about the bound object refresh, rebind or unbind it, and hooks let the owner
 * replace the reading, writing and stepping.
 */
#include "ui/controls/vrn_control.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "model/vorn_object.h"
#include "ui/browser/drag.h"
#include "ui/browser/drop_menu.h"

namespace kyt {

TVrnControl::TVrnControl(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent)
    : QWidget(parent),
      binding_(listeners, statusList, *this),
      dropMenu_(new TDropMenu(*this, menuWindow_)),
      color_(palette().color(QPalette::Button)) {
  setAcceptDrops(true);
  resize(24, 24);
  drag_.SetCentredAnchor(true);
  // Reachable with the keyboard like any button.
  setFocusPolicy(Qt::TabFocus);
  // RunDrag is a hook that can be replaced; by default it runs a real QDrag.
  RunDrag = [this](const std::shared_ptr<TSDrag>& drag) { ExecDrag(drag); };
}

TVrnControl::~TVrnControl() { destroying_ = true; }

void TVrnControl::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  // The size hint follows the caption, so layouts are told to ask for it again.
  updateGeometry();
  update();
}

void TVrnControl::SetAlignment(Qt::Alignment alignment) {
  // Only the horizontal bits are kept because painting always adds AlignVCenter.
  alignment_ = alignment & Qt::AlignHorizontal_Mask;
  update();
}

void TVrnControl::SetMargins(int horizontal, int vertical) {
  marginHorizontal_ = horizontal;
  marginVertical_ = vertical;
  update();
}

void TVrnControl::SetColor(const QColor& color) {
  color_ = color;
  update();
}

void TVrnControl::SetBackColor(const QColor& color) {
  backColor_ = color;
  update();
}

void TVrnControl::SetMode(TSmode mode) {
  mode_ = mode;
  // A control that leaves button mode must not stay drawn pressed.
  SetPushDown(false);
  update();
}

void TVrnControl::SetWordWrap(bool on) {
  wordWrap_ = on;
  update();
}

void TVrnControl::SetTransparent(bool on) {
  transparent_ = on;
  update();
}

void TVrnControl::SetRounding(std::uint8_t radius) {
  rounding_ = radius;
  update();
}

void TVrnControl::SetWheelInc(bool on) {
  wheelInc_ = on;
  // The right button drives stepping drags, so it must not open a context menu.
  setContextMenuPolicy(on ? Qt::PreventContextMenu : Qt::DefaultContextMenu);
}

void TVrnControl::SetPushDown(bool down) {
  if (down == pushDown_) return;
  pushDown_ = down;
  update();
  // OnPushDown hears only real changes of the pressed state.
  if (OnPushDown) OnPushDown(this, down);
}

void TVrnControl::Bind(TVornObject* object) {
  if (!binding_.Bind(object)) return;
  ShowValue();
}

void TVrnControl::ShowValue() {
  // OnDataChanged runs before the caption is worked out again.
  if (OnDataChanged) OnDataChanged(this);
  SetCaption(QString::fromStdString(FieldText()));
}

std::string TVrnControl::FieldText() {
  // OnGetFF replaces the object's text entirely; an unbound control with no handler has an empty
  // caption.
  if (OnGetFF) return OnGetFF(this, FieldKind(), FieldId());
  if (TVornObject* object = BoundObject()) return object->GetFieldText(FieldKind(), static_cast<std::int32_t>(FieldId()));
  return {};
}

bool TVrnControl::SetValue(const TFieldValue& value) {
  if (OnSetField) return OnSetField(this, BoundObject(), value, FieldId(), FieldKind());
  // Without OnSetField the binding writes the bytes of whichever alternative the value holds, so
  // the caller picks the alternative that fits the field kind, as FieldValueFromText and
  // ChoiceFieldValue do.
  return binding_.Write(value.Data());
}

void TVrnControl::HandleNotification(const TListenerMessage& message) {
  if (message.Msg == vnToBeDeleted) {
    // The deletion of any object, bound or not, is checked first, because an outgoing drag or a
    // pending drop menu may refer to it.
    if (outgoingDrag_ && outgoingDrag_->Involves(message.Obj)) outgoingDrag_->Forget();
    dropMenu_->Forget(message.Obj);
  }
  if (!binding_.Concerns(message)) return;
  switch (message.Msg) {
    case vnDataChanged:
    case vnDataInc:
    case vnNameChanged:
      if (listenData_) ShowValue();
      break;
    case vnExchanged:
      // Extra carries the object that replaces the bound one.
      Bind(reinterpret_cast<TVornObject*>(message.Extra));
      break;
    case vnToBeDeleted:
      Bind(nullptr);
      // The caption is cleared explicitly, whatever Bind did.
      SetCaption({});
      break;
    default:
      break;
  }
}

QSize TVrnControl::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, caption_);
  // The size is at least 24 by 24; the width adds both horizontal margins and 8 more, so a 50 px
  // caption with margins of 4 asks for 66.
  return {std::max(24, text.width() + 2 * marginHorizontal_ + 8), std::max(24, text.height() + 6)};
}

void TVrnControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (rounding_ > 0) {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), rounding_, rounding_);
    painter.setClipPath(clip);
  }
  // A transparent control skips the fill; a pressed one is drawn in a darker shade of its colour.
  if (!transparent_) painter.fillRect(rect(), pushDown_ ? color_.darker(125) : color_);
  QRect text = rect().adjusted(marginHorizontal_, 0, -marginHorizontal_, 0);
  // Vertical margins apply only to wrapped text; a single line is centred in the full height.
  if (wordWrap_) text.adjust(0, marginVertical_, 0, -marginVertical_);
  // Held down, the caption sinks by a pixel as a pressed button's does.
  if (pushDown_) text.translate(1, 1);
  painter.setPen(palette().color(QPalette::ButtonText));
  const int flags = (alignment_ | Qt::AlignVCenter).toInt() | (wordWrap_ ? Qt::TextWordWrap : Qt::TextSingleLine);
  painter.drawText(text, flags, caption_);
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TVrnControl::mousePressEvent(QMouseEvent* event) {
  // A right press only arms the drag, and only when wheel increments are on and an object is
  // bound; stepping begins on the first move.
  if (event->button() == Qt::RightButton && wheelInc_ && BoundObject()) {
    drag_.Arm();
    event->accept();
    return;
  }
  if (event->button() != Qt::LeftButton || mode_ != Mode_Button) return QWidget::mousePressEvent(event);
  event->accept();
  doubleClicked_ = false;
  leftPressed_ = true;
  pressPoint_ = event->position().toPoint();
  // A press with a modifier still clicks on release but is not drawn pressed.
  if (event->modifiers() == Qt::NoModifier) SetPushDown(true);
}

void TVrnControl::mouseMoveEvent(QMouseEvent* event) {
  if (leftPressed_ && (event->buttons() & Qt::LeftButton) && BoundObject()) {
    const QPoint moved = event->position().toPoint() - pressPoint_;
    // A left move of more than 5 px along either axis turns the press into an object drag.
    if (std::abs(moved.x()) > 5 || std::abs(moved.y()) > 5) return StartDrag();
  }
  if (!drag_.Armed()) return QWidget::mouseMoveEvent(event);
  event->accept();
  drag_.Move(event->globalPosition().toPoint(),
             [this](std::int32_t step, std::int32_t sideways) { return Step(step, sideways); });
}

void TVrnControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && drag_.Armed()) {
    event->accept();
    return EndDrag();
  }
  // A release whose press did not start here, or was taken by StartDrag, is passed to QWidget.
  if (event->button() != Qt::LeftButton || !leftPressed_) return QWidget::mouseReleaseEvent(event);
  event->accept();
  leftPressed_ = false;
  SetPushDown(false);
  if (doubleClicked_) {
    doubleClicked_ = false;
    if (OnDoubleClickUp) OnDoubleClickUp(this);
  } else if (rect().contains(event->position().toPoint())) {
    Click();
  }
}

void TVrnControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || mode_ != Mode_Button) return QWidget::mouseDoubleClickEvent(event);
  event->accept();
  // With OnDoubleClick set, the double click goes only to it, and the next release clicks nothing.
  if (OnDoubleClick) return OnDoubleClick(this);
  // The second press holds the control down as the first did; its release tells OnDoubleClickUp
  // instead of clicking.
  leftPressed_ = true;
  doubleClicked_ = true;
  if (event->modifiers() == Qt::NoModifier) SetPushDown(true);
}

void TVrnControl::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (mode_ != Mode_Fader || !wheelInc_ || !BoundObject() || delta == 0) return QWidget::wheelEvent(event);
  event->accept();
  // One step is taken per wheel event, whatever the size of its delta.
  Step(delta > 0 ? 1 : -1, 0);
}

void TVrnControl::keyPressEvent(QKeyEvent* event) {
  const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // A held key clicks once, because its repeats are passed on.
  if (!activates || mode_ != Mode_Button || event->isAutoRepeat()) return QWidget::keyPressEvent(event);
  event->accept();
  Click();
}

void TVrnControl::leaveEvent(QEvent* event) {
  // Leaving the control ends an armed right drag, as a release would.
  if (drag_.Armed()) EndDrag();
  QWidget::leaveEvent(event);
}

void TVrnControl::Click() {
  if (OnClick) OnClick(this);
}

void TVrnControl::StartDrag() {
  // The drag takes the press: no click follows its release.
  leftPressed_ = false;
  SetPushDown(false);
  // The drag stays in outgoingDrag_ while it runs so that the deletion of an object in it can be
  // forgotten; the local copy keeps it alive if the control goes.
  outgoingDrag_ = TSDrag::OfObject(*BoundObject(), static_cast<std::uint8_t>(FieldKind()), FieldId());
  const std::shared_ptr<TSDrag> drag = outgoingDrag_;
  const QPointer<TVrnControl> alive(this);
  RunDrag(drag);
  // The drag ran an event loop, in which the control may have gone.
  if (alive) outgoingDrag_.reset();
}

void TVrnControl::ExecDrag(const std::shared_ptr<TSDrag>& drag) {
  // The QDrag is parented to the control, and exec blocks in its own event loop until the drop or
  // the cancel.
  auto* qdrag = new QDrag(this);
  qdrag->setMimeData(new TSDragMime(drag));
  qdrag->setPixmap(DragImage(drag->Caption()));
  qdrag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}

bool TVrnControl::Step(std::int32_t step, std::int32_t sideways) {
  // OnIncrement replaces the binding's increment, and only OnIncrement receives the sideways
  // movement.
  if (OnIncrement) return OnIncrement(this, BoundObject(), step, sideways, FieldId(), FieldKind());
  return binding_.Increment(step);
}

void TVrnControl::EndDrag() {
  // After a drag that changed the field, the object is told once through FieldChanged.
  if (drag_.End() && BoundObject()) BoundObject()->FieldChanged(FK_Undefined, 0, false);
}

QMenu* TVrnControl::DropMenu() const { return dropMenu_->Menu(); }

// Shared by enter and move, so acceptance is checked again as the drag crosses the control.
void TVrnControl::AcceptDragOf(QDropEvent& event) {
  const std::shared_ptr<TSDrag> drag = DragOf(event.mimeData());
  TVornObject* object = BoundObject();
  if (drag && object && TDropMenu::Accepts(*object, *drag)) {
    event.acceptProposedAction();
  } else {
    event.ignore();
  }
}

void TVrnControl::dragEnterEvent(QDragEnterEvent* event) { AcceptDragOf(*event); }

void TVrnControl::dragMoveEvent(QDragMoveEvent* event) { AcceptDragOf(*event); }

void TVrnControl::dropEvent(QDropEvent* event) {
  const std::shared_ptr<TSDrag> drag = DragOf(event->mimeData());
  TVornObject* object = BoundObject();
  // A drop is taken whenever a drag and a bound object exist; the drop menu decides what follows
  // at the global drop point.
  if (!drag || !object) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  dropMenu_->Drop(drag, *object, nullptr, mapToGlobal(event->position().toPoint()));
}

}  // namespace kyt
