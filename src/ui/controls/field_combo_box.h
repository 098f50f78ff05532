#pragma once
// A drop-down list bound to an enumerated field: its entries are the object's choice list for the
// field, the selected one is the object's value. Choosing an entry writes its value through the
// model's checked edit entry (or OnSetField) and shows the object's value again right after, so a
// refused choice snaps back; closing the list without a choice writes nothing.
#include <QComboBox>
#include <functional>

#include "notify/listener.h"
#include "ui/controls/field_binding.h"
#include "ui/controls/field_hooks.h"

namespace kyt {

class TsaComboBox : public QComboBox, public TListener {
  Q_OBJECT

 public:
  TsaComboBox(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent = nullptr);
  ~TsaComboBox() override;

  TSFieldKind FieldKind() const { return binding_.Kind; }
  // Only the choice kinds (FK_WordKind, FK_ByteKind, FK_IntegerKind, FK_Graphic); others are ignored.
  // FK_Graphic switches the graphic mode on, the others off.
  void SetFieldKind(TSFieldKind kind);
  // Graphic mode: the entries of the open list are drawn at least GraphicItemHeight pixels high,
  // room for the pictures of a graphic field.
  static constexpr int GraphicItemHeight = 32;
  bool GraphicMode() const { return graphicMode_; }
  void SetGraphicMode(bool on);
  std::uint32_t FieldId() const { return binding_.FieldId; }
  void SetFieldId(std::uint32_t fieldId) { binding_.FieldId = fieldId; }
  std::uint16_t FieldParam2() const { return binding_.FieldParam2; }
  void SetFieldParam2(std::uint16_t value) { binding_.FieldParam2 = value; }
  TVornObject* BoundObject() const { return binding_.Object(); }

  TsaSetField OnSetField;             // replaces EditField when assigned
  std::function<void()> OnNotDropped; // after the list closed
  // After an entry was chosen and written (the list may still be closing).
  std::function<void()> OnChosen;

  // Binds to the object (none empties the list) and shows its choices.
  void Bind(TVornObject* object);
  // Writes the selected entry's value; answers whether it was accepted.
  bool Commit();
  // Fills the list from the object and selects its value.
  void Refresh();

  void HandleNotification(const TListenerMessage& message) override;
  bool IsBeingDestroyed() const override { return destroying_; }

  void showPopup() override;
  void hidePopup() override;

 private:
  void Fill();
  void Chosen(int index);
  void Closed();

  TFieldBinding binding_;
  QAbstractItemDelegate* plainDelegate_;  // the list's own, kept for leaving graphic mode
  QAbstractItemDelegate* tallDelegate_;
  bool graphicMode_ = false;
  int refreshDepth_ = 0;
  bool chosenWhileDropped_ = false;
  bool destroying_ = false;
};

}  // namespace kyt
