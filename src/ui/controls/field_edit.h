#pragma once
// A line edit bound to one field of one object. It shows what the object reports, hands what the
// operator typed to the object's checked edit entry (Enter, leaving the edit, or Commit), and shows
// the object's value again once the object announces its change; a refused value brings the old
// one back at once. While the operator is typing, data changes of the object leave the text alone.
// With WheelInc, the wheel and a drag with the right button held step a numeric field; an up-down
// beside the edit that names it as its associate steps it too.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <string>

#include "notify/listener.h"
#include "ui/controls/field_binding.h"
#include "ui/controls/field_hooks.h"
#include "ui/controls/field_text.h"
#include "ui/controls/right_drag.h"
#include "ui/controls/up_down.h"


namespace kyt {

class TsaEdit : public QLineEdit, public TListener {
  Q_OBJECT

 public:
  TsaEdit(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent = nullptr);
  ~TsaEdit() override;

  // ---- the field ----
  TSFieldKind FieldKind() const { return binding_.Kind; }
  void SetFieldKind(TSFieldKind kind) { binding_.Kind = kind; }
  std::uint32_t FieldId() const { return binding_.FieldId; }
  void SetFieldId(std::uint32_t fieldId) { binding_.FieldId = fieldId; }
  std::uint16_t FieldParam2() const { return binding_.FieldParam2; }
  void SetFieldParam2(std::uint16_t value) { binding_.FieldParam2 = value; }
  TVornObject* BoundObject() const { return binding_.Object(); }

  // ---- how numbers are read and shown ----
  const TFieldTextOptions& TextOptions() const { return options_; }
  void SetZeroAsOne(bool on);
  void SetProsKind(bool on) { options_.ProsKind = on; }
  void SetDivBy10Kind(bool on) { options_.DivBy10Kind = on; }
  void SetDmxStyle(bool on) { options_.DmxStyle = on; }
  bool WheelInc() const { return wheelInc_; }
  // The right button then drags the value, so the edit's own context menu gives way.
  void SetWheelInc(bool on) {
    wheelInc_ = on;
    setContextMenuPolicy(on ? Qt::PreventContextMenu : Qt::DefaultContextMenu);
  }
  // A caption shown and hidden together with the edit.
  void SetMyLabel(QLabel* label) { myLabel_ = label; }

  // ---- events ----
  TsaSetField OnSetField;           // replaces EditField when assigned
  TsaIncField OnIncField;           // replaces IncrementField when assigned
  std::function<void()> OnDataChanged;  // after a refresh caused by the object or by binding

  // Binds to the object (none unbinds) and shows its value. Also pairs the edit with the up-down of
  // the same parent whose associate it is, if there is one.
  void Bind(TVornObject* object);
  TUpDown* UpDown() const { return upDown_; }
  // Writes the text when the operator changed it; answers whether a value was accepted.
  bool Commit();
  // Shows the object's value again.
  void Refresh();
  // Follows the bound object's status and data bits in the masks while bound.
  void Watch(std::uint32_t statusMask, std::uint32_t dataMask) { binding_.Watch(statusMask, dataMask); }

  void HandleNotification(const TListenerMessage& message) override;
  bool IsBeingDestroyed() const override { return destroying_; }
  void setVisible(bool visible) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Whether leaving the edit writes the text (an inline editor that was cancelled does not).
  virtual bool CommitsOnFocusLoss() const { return true; }

 private:
  bool Deliver(const TFieldValue& value);
  void PairWithUpDown();
  void UpDownStepped(std::int32_t position);
  // One step of the field by the wheel or a drag: through OnIncField when assigned.
  bool Step(std::int32_t step, std::int32_t sideways);
  // Ends a right-button drag: the capture and the cursor go back, and the object announces once
  // that the drag changed it.
  void EndDrag();

  TFieldBinding binding_;
  QPointer<TUpDown> upDown_;
  TRightDrag drag_{*this};
  TFieldTextOptions options_;
  bool wheelInc_ = false;
  QPointer<QLabel> myLabel_;
  std::string lastShown_;
  bool destroying_ = false;
};

}  // namespace kyt
