#pragma once
// A light painted control that shows one field of one object as a caption and acts on it: a click
// or a double-click runs the owner's handler, a drag with the right button held steps the field.
// In button mode a plain left press holds the control down (drawn sunken) until the release, and a
// click runs OnClick (Space and Enter too, when it has the focus); in fader mode the left button
// does nothing and the wheel steps the field as the right-button drag does. The mode changes no
// pixel of the picture. Moved more than 5 pixels with the left button held, a bound control starts
// a browser drag of its field, and the click is off. A bound control takes the drops its object
// accepts, through the browser's drop menu. The control is unbound from an object that is being
// deleted and then shows no caption.
#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/object_menu.h"
#include "notify/listener.h"
#include "ui/controls/field_binding.h"
#include "ui/controls/field_hooks.h"
#include "ui/controls/right_drag.h"

class QMenu;

namespace kyt {

class TDropMenu;
class TSDrag;

enum TSmode : std::uint8_t { Mode_Button, Mode_Fader };

class TVrnControl : public QWidget, public TListener {
  Q_OBJECT

 public:
  TVrnControl(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent = nullptr);
  ~TVrnControl() override;

  // ---- the field ----
  TSFieldKind FieldKind() const { return binding_.Kind; }
  void SetFieldKind(TSFieldKind kind) { binding_.Kind = kind; }
  std::uint32_t FieldId() const { return binding_.FieldId; }
  void SetFieldId(std::uint32_t fieldId) { binding_.FieldId = fieldId; }
  TVornObject* BoundObject() const { return binding_.Object(); }
  // Off: data changes of the object leave the caption alone (deletion is still heard).
  bool ListenData() const { return listenData_; }
  void SetListenData(bool on) { listenData_ = on; }

  // ---- look ----
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  Qt::Alignment Alignment() const { return alignment_; }
  void SetAlignment(Qt::Alignment alignment);
  void SetMargins(int horizontal, int vertical);
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);
  // Kept and repainted, but drawn nowhere.
  QColor BackColor() const { return backColor_; }
  void SetBackColor(const QColor& color);
  TSmode Mode() const { return mode_; }
  void SetMode(TSmode mode);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  // No background fill: what lies behind shows through.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  // Corner radius of the painted area; 0 paints the full rectangle.
  std::uint8_t Rounding() const { return rounding_; }
  void SetRounding(std::uint8_t radius);
  // The right button then steps the field instead of opening a context menu.
  bool WheelInc() const { return wheelInc_; }
  void SetWheelInc(bool on);

  bool PushDown() const { return pushDown_; }
  void SetPushDown(bool down);

  // ---- events ----
  std::function<void(TVrnControl* sender)> OnClick;
  std::function<void(TVrnControl* sender)> OnDoubleClick;
  // After a double-click without OnDoubleClick, at the release of its second press.
  std::function<void(TVrnControl* sender)> OnDoubleClickUp;
  std::function<void(TVrnControl* sender, bool down)> OnPushDown;
  TsaIncField OnIncrement;  // replaces the object's increment entry when assigned
  TsaSetField OnSetField;   // replaces the object's edit entry when assigned
  // Replaces the object's text for the field.
  std::function<std::string(TVrnControl* sender, TSFieldKind kind, std::uint32_t fieldId)> OnGetFF;
  std::function<void(TVrnControl* sender)> OnDataChanged;  // before the caption is shown anew
  // Carries out a drag the control started; returns once it ended. Replaceable so that tests need
  // no drag loop.
  std::function<void(const std::shared_ptr<TSDrag>& drag)> RunDrag;

  // Binds to the object (none unbinds) and shows its value.
  virtual void Bind(TVornObject* object);
  // Shows the field's text as caption (the multi-state controls refresh only on binding and on
  // status bits).
  virtual void ShowValue();
  // Hands a value to OnSetField or to the object's checked edit entry.
  bool SetValue(const TFieldValue& value);

  void HandleNotification(const TListenerMessage& message) override;
  bool IsBeingDestroyed() const override { return destroying_; }
  QSize sizeHint() const override;
  // The menu a drop on the control offers ("PopupMenu1").
  QMenu* DropMenu() const;

 protected:
  // The caption of the field from OnGetFF or the bound object.
  std::string FieldText();
  TFieldBinding& Binding() { return binding_; }

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool Step(std::int32_t step, std::int32_t sideways);
  // Ends a right-button drag; the object announces once that the drag changed it.
  void EndDrag();
  void Click();
  void StartDrag();
  void ExecDrag(const std::shared_ptr<TSDrag>& drag);
  // Accepts the drag event when the bound object takes what it carries.
  void AcceptDragOf(QDropEvent& event);

  TFieldBinding binding_;
  TRightDrag drag_{*this};
  // The drag under way, told to forget the objects it names when they are deleted.
  std::shared_ptr<TSDrag> outgoingDrag_;
  TMenuWindow menuWindow_;  // where the drop menu's object entries report
  TDropMenu* dropMenu_;     // a child of the control
  QPoint pressPoint_;
  QString caption_;
  Qt::Alignment alignment_ = Qt::AlignHCenter;
  int marginHorizontal_ = 2;
  int marginVertical_ = 0;
  QColor color_;
  QColor backColor_;
  TSmode mode_ = Mode_Button;
  bool wordWrap_ = false;
  bool transparent_ = false;
  std::uint8_t rounding_ = 0;
  bool wheelInc_ = false;
  bool listenData_ = true;
  bool pushDown_ = false;
  bool leftPressed_ = false;
  bool doubleClicked_ = false;
  bool destroying_ = false;
};

}  // namespace kyt
