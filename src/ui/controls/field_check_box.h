#pragma once
// A check box bound to a flag field, or to one bit of an integer field. A click does not change the
// box: it asks the object for the new value, and the box follows when the object announces it.
#include <QCheckBox>
#include <functional>

#include "notify/listener.h"
#include "ui/controls/field_binding.h"

namespace kyt {

class TsaCheckBox : public QCheckBox, public TListener {
  Q_OBJECT

 public:
  TsaCheckBox(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent = nullptr);
  ~TsaCheckBox() override;

  TSFieldKind FieldKind() const { return binding_.Kind; }
  void SetFieldKind(TSFieldKind kind) { binding_.Kind = kind; }
  std::uint32_t FieldId() const { return binding_.FieldId; }
  void SetFieldId(std::uint32_t fieldId) { binding_.FieldId = fieldId; }
  // The bit the box shows of an integer field (FK_Bool uses bit 0).
  std::uint8_t BitOffset() const { return bitOffset_; }
  void SetBitOffset(std::uint8_t bit) { bitOffset_ = bit; }
  TVornObject* BoundObject() const { return binding_.Object(); }
  // Word wrap of the caption: a long caption breaks into lines within the box's width, and the
  // whole box, not just the first line, takes clicks.
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool on);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return multiLine_; }
  int heightForWidth(int width) const override;

  std::function<void()> OnDataChanged;  // after every refresh caused by the object or by binding

  void Bind(TVornObject* object);
  void Refresh();

  void HandleNotification(const TListenerMessage& message) override;
  bool IsBeingDestroyed() const override { return destroying_; }

 protected:
  // A click requests the other state from the object instead of showing it.
  void nextCheckState() override;
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override;

 private:
  TFieldBinding binding_;
  // Where the wrapped caption goes: right of the indicator, across the rest of the width.
  QRect CaptionRect(int width) const;

  std::uint8_t bitOffset_ = 0;
  bool multiLine_ = false;
  bool destroying_ = false;
};

}  // namespace kyt
