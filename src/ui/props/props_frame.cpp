/*
 * Implements the base property frame, which binds to one object, is registered with the listener
 * registry while bound, binds its field controls and reacts to change, deletion and exchange
 * notifications. SetObject is the single entry point: it updates the registration when the object
 * changes, rebinds the controls, refreshes the descendant through RefreshFromObject and tells
 * OnObjectChanged. The destructor calls SetObject(nullptr) with destroying_ set, so the frame
 * unregisters but skips the later steps.
 */
#include "ui/props/props_frame.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <atomic>

#include "model/vorn_object.h"
#include "notify/listener_registry.h"
#include "ui/controls/calendar_edit.h"
#include "ui/controls/check_list_combo.h"
#include "ui/controls/field_check_box.h"
#include "ui/controls/field_combo_box.h"
#include "ui/controls/field_edit.h"

namespace kyt {
namespace {

// Frames are told apart by a number of their own, so any number can share one parent.
std::atomic<int> frameNumber{0};

// Binds one control when it is field-bound; answers whether it was.
bool BindFieldControl(QWidget* control, TVornObject* object) {
  if (auto* edit = qobject_cast<TsaEdit*>(control)) {
    edit->Bind(object);
  } else if (auto* box = qobject_cast<TsaCheckBox*>(control)) {
    box->Bind(object);
  } else if (auto* combo = qobject_cast<TsaComboBox*>(control)) {
    combo->Bind(object);
  } else if (auto* bits = qobject_cast<TLMDVornCheckListCombo*>(control)) {
    bits->Bind(object);
  } else if (auto* date = qobject_cast<TLmdVornCalendarEdit*>(control)) {
    date->Bind(object);
  } else {
    return false;
  }
  return true;
}

void BindTree(QWidget* parent, TVornObject* object) {
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<TPropsFrame*>(child)) continue;  // a frame inside binds its own controls
    // A child that is not a field-bound control is searched in turn, so controls inside plain
    // container widgets are reached; a bound control's own children are not searched.
    if (!BindFieldControl(child, object)) BindTree(child, object);
  }
}

}  // namespace

TPropsFrame::TPropsFrame(const TFrameContext& context, QWidget* parent) : QFrame(parent), context_(context) {
  // Example: the third frame created is named PF3, whatever its parent; the counter is shared by
  // all frames.
  setObjectName(QString("PF%1").arg(++frameNumber));
}

TPropsFrame::~TPropsFrame() {
  destroying_ = true;
  SetObject(nullptr);
}

void TPropsFrame::SetObject(TVornObject* object) {
  // destroying_ forces the change path, so the destructor unregisters even when the object is
  // unchanged.
  const bool changed = object != object_ || destroying_;
  object_ = object;
  if (changed) {
    if (object_) {
      context_.Listeners.RegisterListener(this);
    } else {
      context_.Listeners.UnregisterListener(this);
    }
  }
  if (destroying_) return;  // the controls and the descendant's parts may be gone already
  BindControls();
  Refresh(false);
  if (changed && OnObjectChanged) OnObjectChanged(*this);
}

void TPropsFrame::Refresh(bool dataOnly) {
  // updateDepth_ counts nesting, so a refresh started inside another still reads as refreshing
  // until the outer one ends.
  ++updateDepth_;
  RefreshFromObject(object_, dataOnly);
  --updateDepth_;
}

void TPropsFrame::BindControls() {
  BindTree(this, object_);
  UpdateCaption();
}

void TPropsFrame::UpdateCaption() {
  QWidget* window = parentWidget();
  if (!window || !window->isWindow() || !object_) return;
  if (window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size() != 1) return;
  window->setWindowTitle(QString::fromStdString(object_->GetCaption()));
}

std::string TPropsFrame::GetDescription() const {
  std::string className = metaObject()->className();
  // Example: kyt::TallPropsFrm becomes TallPropsFrm, and an empty frame reports ObjectClass=0.
  if (const auto colons = className.rfind("::"); colons != std::string::npos) className.erase(0, colons + 2);
  return "ClassName=" + className + ",ObjectClass=" + std::to_string(object_ ? object_->TypeId() : 0);
}

void TPropsFrame::HandleNotification(const TListenerMessage& message) {
  if (!object_ || destroying_) return;
  switch (message.Msg) {
    case vnDataChanged:
      // vnDataChanged redoes the layout and vnDataInc only the values; both are ignored when they
      // concern another object.
      if (message.Obj == object_) Refresh(false);
      break;
    case vnDataInc:
      if (message.Obj == object_) Refresh(true);
      break;
    case vnToBeDeleted:
      if (message.Obj && TVornObject::IsInChain(object_, message.Obj)) SetObject(nullptr);
      break;
    case vnExchanged:
      // The replacement object travels in the message's Extra field.
      ObjectReplaced(message.Obj, reinterpret_cast<TVornObject*>(message.Extra));
      break;
    default:
      break;
  }
}

void TPropsFrame::ObjectReplaced(TVornObject* oldObject, TVornObject* newObject) {
  if (!oldObject) return;
  // When the bound object itself is replaced the frame follows it; when only an object it lies
  // inside is replaced, the frame empties.
  if (oldObject == object_) {
    SetObject(newObject);
  } else if (TVornObject::IsInChain(object_, oldObject)) {
    SetObject(nullptr);
  }
}

void TPropsFrame::keyPressEvent(QKeyEvent* event) {
  // Digits and decimal marks typed on the frame itself, outside its controls, are dropped.
  const QString text = event->text();
  // Example: typing '5' or ',' is swallowed; 'a', or input whose text is longer than one
  // character, goes to QFrame.
  if (text.size() == 1 && (text[0].isDigit() || text[0] == '.' || text[0] == ',')) {
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

bool TPropsFrame::event(QEvent* event) {
  const bool handled = QFrame::event(event);
  // The base handler runs first; after a reparent the new window takes the object's caption if the
  // frame is alone in it.
  if (event->type() == QEvent::ParentChange) UpdateCaption();
  return handled;
}

}  // namespace kyt
