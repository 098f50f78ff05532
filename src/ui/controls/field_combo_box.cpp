#include "ui/controls/field_combo_box.h"

#include <QStyledItemDelegate>
#include <algorithm>

#include "model/announce.h"
#include "model/vorn_object.h"

namespace kyt {
namespace {

// Draws the list's entries as usual, only taller.
class TTallItemDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), TsaComboBox::GraphicItemHeight));
    return size;
  }
};

}  // namespace

TsaComboBox::TsaComboBox(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent)
    : QComboBox(parent),
      binding_(listeners, statusList, *this),
      plainDelegate_(itemDelegate()),
      tallDelegate_(new TTallItemDelegate(this)) {
  binding_.Kind = FK_ByteKind;
  connect(this, &QComboBox::activated, this, &TsaComboBox::Chosen);
}

TsaComboBox::~TsaComboBox() { destroying_ = true; }

void TsaComboBox::SetFieldKind(TSFieldKind kind) {
  if (kind != FK_WordKind && kind != FK_ByteKind && kind != FK_IntegerKind && kind != FK_Graphic) return;
  binding_.Kind = kind;
  SetGraphicMode(kind == FK_Graphic);
}

void TsaComboBox::SetGraphicMode(bool on) {
  if (graphicMode_ == on) return;
  graphicMode_ = on;
  // The combo box does not delete a delegate it lets go of; both belong to it as children.
  setItemDelegate(on ? tallDelegate_ : plainDelegate_);
}

void TsaComboBox::Bind(TVornObject* object) {
  if (!binding_.Bind(object)) return;
  Refresh();
}

void TsaComboBox::Fill() {
  clear();
  TVornObject* object = BoundObject();
  if (!object || destroying_) return;
  for (const TChoiceItem& item : object->GetFieldItems(FieldKind(), static_cast<std::int32_t>(FieldId())))
    addItem(QString::fromStdString(item.Text), item.Value);
  setCurrentIndex(findData(static_cast<int>(object->GetFieldInt(FieldKind(), static_cast<std::int32_t>(FieldId())))));
}

void TsaComboBox::Refresh() {
  ++refreshDepth_;
  Fill();
  --refreshDepth_;
}

void TsaComboBox::Chosen(int index) {
  if (refreshDepth_ > 0 || index < 0) return;
  chosenWhileDropped_ = true;
  Commit();
  if (OnChosen) OnChosen();
}

bool TsaComboBox::Commit() {
  if (refreshDepth_ > 0 || !BoundObject() || currentIndex() < 0) return false;
  const TFieldValue value = ChoiceFieldValue(FieldKind(), currentData().toInt());
  const bool accepted = OnSetField ? OnSetField(this, BoundObject(), value, FieldId(), FieldKind())
                                   : binding_.Write(value.Data());
  // The object's value is shown, whatever became of the choice.
  if (BoundObject()) Refresh();
  return accepted;
}

void TsaComboBox::showPopup() {
  chosenWhileDropped_ = false;
  Refresh();
  QComboBox::showPopup();
}

void TsaComboBox::hidePopup() {
  QComboBox::hidePopup();
  // The list closes before it reports the entry chosen in it, so what closing meant is known only
  // once the events of the click or key have run.
  QMetaObject::invokeMethod(this, &TsaComboBox::Closed, Qt::QueuedConnection);
}

void TsaComboBox::Closed() {
  // Closed without a choice (Escape, a click elsewhere): the object's value comes back.
  if (!chosenWhileDropped_ && BoundObject()) Refresh();
  if (OnNotDropped) OnNotDropped();
}

void TsaComboBox::HandleNotification(const TListenerMessage& message) {
  if (!binding_.Concerns(message)) return;
  if (message.Msg == vnDataChanged || message.Msg == vnStatusBits) Refresh();
  if (message.Msg == vnToBeDeleted) Bind(nullptr);
}

}  // namespace kyt
