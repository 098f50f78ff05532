#pragma once
// The editors a browser cell is edited with in place. Each is a field-bound control that writes
// the field itself; it only tells its edit link when the operator ends or cancels the edit.
#include <QKeyEvent>

#include "ui/controls/calendar_edit.h"
#include "ui/controls/check_list_combo.h"
#include "ui/controls/field_combo_box.h"
#include "ui/controls/field_edit.h"

namespace kyt {

class TCustomVornEditLink;

// What every inline editor offers its link.
class TInlineEditor {
 public:
  virtual ~TInlineEditor() = default;
  // The link is going away; the editor must not call it any more.
  virtual void ReleaseLink() = 0;
  // A cancelled editor writes nothing more.
  virtual void MarkCancelled() = 0;
  // Lets go of the field's object.
  virtual void Unbind() = 0;
};

// A flat line edit over a text or number cell. Enter writes and ends the edit, Escape throws the
// typing away and cancels it, and losing the focus writes unless the edit was cancelled.
class TBEdit final : public TsaEdit, public TInlineEditor {
  Q_OBJECT

 public:
  TBEdit(TCustomVornEditLink& link, TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent);

  void ReleaseLink() override { link_ = nullptr; }
  void MarkCancelled() override { cancelled_ = true; }
  void Unbind() override { Bind(nullptr); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool CommitsOnFocusLoss() const override { return !cancelled_; }

 private:
  TCustomVornEditLink* link_;
  bool cancelled_ = false;
};

// A flat drop-down list over a choice cell. Choosing an entry writes it and ends the edit; Escape
// or closing the list without a choice cancels it.
class TBCombo final : public TsaComboBox, public TInlineEditor {
  Q_OBJECT

 public:
  TBCombo(TCustomVornEditLink& link, TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent);

  void ReleaseLink() override { link_ = nullptr; }
  void MarkCancelled() override { cancelled_ = true; }
  void Unbind() override { Bind(nullptr); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ListClosed();

  TCustomVornEditLink* link_;
  bool cancelled_ = false;
  bool chosen_ = false;
};

// Enter ends the edit and Escape cancels it; answers whether the key was one of them.
bool EndOrCancelOnKey(TCustomVornEditLink* link, QKeyEvent& event);

// An editor whose control writes every change at once (a check or a picked date): Enter ends the
// edit, Escape cancels it, other keys go to the control.
template <class Control>
class TWriteAtOnceEditor final : public Control, public TInlineEditor {
 public:
  TWriteAtOnceEditor(TCustomVornEditLink& link, TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent)
      : Control(listeners, statusList, parent), link_(&link) {}

  void ReleaseLink() override { link_ = nullptr; }
  void MarkCancelled() override {}
  void Unbind() override { this->Bind(nullptr); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!EndOrCancelOnKey(link_, *event)) Control::keyPressEvent(event);
  }

 private:
  TCustomVornEditLink* link_;
};

// A drop-down list of check boxes over a bit-set cell.
using TBCheckCombo = TWriteAtOnceEditor<TLMDVornCheckListCombo>;
// A date edit with a drop-down calendar over a date cell.
using TBCalendarEdit = TWriteAtOnceEditor<TLmdVornCalendarEdit>;

}  // namespace kyt
