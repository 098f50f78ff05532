/*
 * Shows a bit-set field as a combo box whose drop-down holds one checkable entry per bit, entry i
 * standing for bit i % BitsPerWord() of the word numbered i / BitsPerWord(). Reload builds the
 * entries from the object's choice list, and RefreshChecks reads each word back into the checks.
 * ItemChanged writes a single bit when the operator flips a check, then reads the checks back. The
 * updating_ counter marks check changes made by the code itself, so ItemChanged ignores the
 * itemChanged signals they raise. Releases on the list's viewport are caught by the event filter,
 * so a click toggles an entry without closing the list.
 */
#include "ui/controls/check_list_combo.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <algorithm>

#include "model/announce.h"
#include "model/vorn_object.h"

namespace kyt {
namespace {
// Added to the widest entry text for the drop-down's minimum width: a widest text of 120 pixels
// asks for 160, unless the combo box itself is wider.
constexpr int DropDownExtraWidth = 40;

// The field id with its low 16 bits replaced by the number of the word that holds the bit.
std::int32_t WordFieldId(std::uint32_t fieldId, int word) {
  // For example, field id 0x00120005 and word 2 give 0x00120002; the word number is cut to 16 bits
  // first.
  return static_cast<std::int32_t>((fieldId & 0xFFFF0000u) | static_cast<std::uint32_t>(word & 0xFFFF));
}
}  // namespace

TLMDVornCheckListCombo::TLMDVornCheckListCombo(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent)
    : QComboBox(parent), binding_(listeners, statusList, *this), items_(new QStandardItemModel(this)) {
  binding_.Kind = Fk_LongBits;
  setModel(items_);
  // Releases over the list reach eventFilter before the combo box would take them as a selection
  // and close the list.
  view()->viewport()->installEventFilter(this);
  connect(items_, &QStandardItemModel::itemChanged, this, &TLMDVornCheckListCombo::ItemChanged);
}

TLMDVornCheckListCombo::~TLMDVornCheckListCombo() { destroying_ = true; }

int TLMDVornCheckListCombo::BitsPerWord() const {
  switch (FieldKind()) {
    case FK_ByteBits: return 8;
    case FK_WordBits: return 16;
    default: return 32;
  }
}

void TLMDVornCheckListCombo::Bind(TVornObject* object) {
  // Binding the same object again reloads nothing; binding nullptr leaves the list empty.
  if (binding_.Bind(object)) Reload();
}

void TLMDVornCheckListCombo::Reload() {
  // Kept raised while entries are built, so nothing the rebuild signals reaches ItemChanged as an
  // edit.
  ++updating_;
  items_->clear();
  if (TVornObject* object = BoundObject()) {
    int widest = 0;
    const QFontMetrics metrics(font());
    for (const TChoiceItem& choice : object->GetFieldItems(FieldKind(), static_cast<std::int32_t>(FieldId()))) {
      auto* item = new QStandardItem(QString::fromStdString(choice.Text));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
      items_->appendRow(item);
      widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    }
    // The open list is never narrower than the closed combo box.
    view()->setMinimumWidth(std::max(width(), widest + DropDownExtraWidth));
  }
  --updating_;
  // Called after updating_ drops back, because RefreshChecks raises the counter itself.
  RefreshChecks();
}

void TLMDVornCheckListCombo::RefreshChecks() {
  TVornObject* object = BoundObject();
  // Only the three bit-set kinds are read; for any other kind every entry stays unchecked.
  if (!object || (FieldKind() != Fk_LongBits && FieldKind() != FK_ByteBits && FieldKind() != FK_WordBits)) return;
  ++updating_;
  const int bits = BitsPerWord();
  for (int i = 0; i < items_->rowCount(); ++i) {
    // With 8 bits per word, row 10 reads word 1 and shows its bit 2; the word is fetched again for
    // each row.
    const std::int64_t word = object->GetFieldInt(FieldKind(), WordFieldId(FieldId(), i / bits), 0, 0);
    const Qt::CheckState state = (word >> (i % bits)) & 1 ? Qt::Checked : Qt::Unchecked;
    // Only changed states are set, so unchanged rows raise no itemChanged.
    if (items_->item(i)->checkState() != state) items_->item(i)->setCheckState(state);
  }
  --updating_;
}

void TLMDVornCheckListCombo::ItemChanged(QStandardItem* item) {
  TVornObject* object = BoundObject();
  // A positive count means the change came from Reload or RefreshChecks, not from the operator.
  if (updating_ > 0 || !object) return;
  const int i = item->row();
  const int bits = BitsPerWord();
  // Pairs the wanted bit value with a mask for that bit alone: with 32 bits per word, row 35 gives
  // mask 1 << 3 in word 1.
  const TBitsChange change{static_cast<std::uint8_t>(item->checkState() == Qt::Checked ? 1 : 0),
                           std::uint32_t{1} << (i % bits)};
  EditField(object, true, FieldKind(), 0, 0, &change, WordFieldId(FieldId(), i / bits));
  RefreshChecks();  // the checks say what the object holds, whatever became of the change
}

void TLMDVornCheckListCombo::ToggleItem(int index) {
  QStandardItem* item = items_->item(index);
  // Setting the state raises itemChanged, so ItemChanged writes the bit; an index with no item
  // does nothing.
  if (item) item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TLMDVornCheckListCombo::showPopup() {
  // Reloaded on every opening, so names and checks match the object.
  Reload();
  QComboBox::showPopup();
}

bool TLMDVornCheckListCombo::eventFilter(QObject* watched, QEvent* event) {
  // A click on an entry flips its check and leaves the list open.
  if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (index.isValid()) ToggleItem(index.row());
    // Every release on the viewport is swallowed, even one outside any entry, which keeps the list
    // open.
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}

void TLMDVornCheckListCombo::keyPressEvent(QKeyEvent* event) {
  // Down opens a closed list (and reloads it); other keys, and Down while the list is open, go to
  // the combo box as usual.
  if (event->key() == Qt::Key_Down && !view()->isVisible()) {
    showPopup();
    return;
  }
  QComboBox::keyPressEvent(event);
}

void TLMDVornCheckListCombo::HandleNotification(const TListenerMessage& message) {
  if (!binding_.Concerns(message)) return;
  if (message.Msg == vnDataChanged) RefreshChecks();
  // Unbinding drops the registration and empties the list.
  if (message.Msg == vnToBeDeleted) Bind(nullptr);
}

}  // namespace kyt
