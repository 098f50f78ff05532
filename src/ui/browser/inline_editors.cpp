#include "ui/browser/inline_editors.h"

#include <QKeyEvent>

#include "ui/browser/edit_link.h"

namespace kyt {

bool EndOrCancelOnKey(TCustomVornEditLink* link, QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (link) link->RequestEnd();
      break;
    case Qt::Key_Escape:
      if (link) link->RequestCancel();
      break;
    default:
      return false;
  }
  event.accept();
  return true;
}

namespace {
// Escape throws the edit away: the editor writes nothing more and the link cancels.
void CancelOnEscape(TInlineEditor& editor, TCustomVornEditLink* link, QKeyEvent& event) {
  editor.MarkCancelled();
  if (link) link->RequestCancel();
  event.accept();
}
}  // namespace

// ---- TBEdit ----

TBEdit::TBEdit(TCustomVornEditLink& link, TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent)
    : TsaEdit(listeners, statusList, parent), link_(&link) {
  setFrame(true);
  setContextMenuPolicy(Qt::PreventContextMenu);
}

void TBEdit::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void TBEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A browser row is one line, so Enter with or without Ctrl ends the edit.
      Commit();
      if (link_) link_->RequestEnd();
      event->accept();
      return;
    case Qt::Key_Escape:
      CancelOnEscape(*this, link_, *event);
      return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // Up and Down move the text cursor as Left and Right do in a one-line cell.
      QKeyEvent sideways(event->type(), event->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right,
                         event->modifiers() & ~Qt::KeypadModifier);
      QLineEdit::keyPressEvent(&sideways);
      event->accept();
      return;
    }
    default:
      TsaEdit::keyPressEvent(event);
  }
}

void TBEdit::focusOutEvent(QFocusEvent* event) {
  TsaEdit::focusOutEvent(event);  // writes the text unless cancelled
  // Focus that went elsewhere in the window ends the edit; an edit being ended or cancelled hides
  // itself, and a menu or another window taking the focus for a while leaves it open.
  const bool forAWhile = event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
  if (link_ && !link_->Stopped() && !forAWhile) link_->RequestEnd();
}

// ---- TBCombo ----

TBCombo::TBCombo(TCustomVornEditLink& link, TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent)
    : TsaComboBox(listeners, statusList, parent), link_(&link) {
  setFrame(true);
  OnChosen = [this] { chosen_ = true; };
  OnNotDropped = [this] { ListClosed(); };
}

void TBCombo::ListClosed() {
  if (!link_) return;
  // The choice, if any, is written already; closing the list ends the edit either way.
  if (chosen_ && !cancelled_) {
    link_->RequestEnd();
  } else {
    link_->RequestCancel();
  }
}

void TBCombo::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!cancelled_) Commit();
      if (link_) link_->RequestEnd();
      event->accept();
      return;
    case Qt::Key_Escape:
      CancelOnEscape(*this, link_, *event);
      return;
    default:
      TsaComboBox::keyPressEvent(event);
  }
}

}  // namespace kyt
