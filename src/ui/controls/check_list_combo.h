#pragma once
// A drop-down list of check boxes bound to a bit-set field (Fk_LongBits, FK_ByteBits, FK_WordBits):
// one entry per bit, named by the object's choice list for the field. Checking or clearing an
// entry writes that one bit through the model's checked edit entry at once; the checks follow the
// object's data-changed notifications.
#include <QComboBox>

#include "notify/listener.h"
#include "ui/controls/field_binding.h"

class QStandardItem;
class QStandardItemModel;

namespace kyt {

class TLMDVornCheckListCombo : public QComboBox, public TListener {
  Q_OBJECT

 public:
  TLMDVornCheckListCombo(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent = nullptr);
  ~TLMDVornCheckListCombo() override;

  TSFieldKind FieldKind() const { return binding_.Kind; }
  void SetFieldKind(TSFieldKind kind) { binding_.Kind = kind; }
  std::uint32_t FieldId() const { return binding_.FieldId; }
  void SetFieldId(std::uint32_t fieldId) { binding_.FieldId = fieldId; }
  TVornObject* BoundObject() const { return binding_.Object(); }

  void Bind(TVornObject* object);
  // Lists the bits anew and sets their checks from the object.
  void Reload();
  // Flips the check of one entry, as a click on it does.
  void ToggleItem(int index);

  void HandleNotification(const TListenerMessage& message) override;
  bool IsBeingDestroyed() const override { return destroying_; }

  void showPopup() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int BitsPerWord() const;
  void RefreshChecks();
  void ItemChanged(QStandardItem* item);

  TFieldBinding binding_;
  QStandardItemModel* items_;
  int updating_ = 0;
  bool destroying_ = false;
};

}  // namespace kyt
