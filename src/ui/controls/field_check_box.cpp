/*
 * Shows one bit of an integer field, or a flag field, as a check box. Refresh reads the field and
 * checks the box when the bit in BitMask(bitOffset_) is set. A click reaches nextCheckState, which
 * leaves the box as it is and writes the wanted value through the binding. The box changes only
 * when a notification calls Refresh. In multi-line mode the box paints its indicator and wrapped
 * caption itself, and its size hints and hit area follow CaptionRect.
 */
#include "ui/controls/field_check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "model/announce.h"
#include "model/vorn_object.h"

namespace kyt {
namespace {
// Bit 3 gives 8; bits 63 and above give 0, so the box shows unchecked and writes leave the value
// as it was.
std::int64_t BitMask(std::uint8_t bit) { return bit < 63 ? std::int64_t{1} << bit : 0; }
}  // namespace

TsaCheckBox::TsaCheckBox(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent)
    : QCheckBox(parent), binding_(listeners, statusList, *this) {
  binding_.Kind = FK_Bool;
}

TsaCheckBox::~TsaCheckBox() { destroying_ = true; }

void TsaCheckBox::Bind(TVornObject* object) {
  if (!binding_.Bind(object)) return;
  Refresh();
}

void TsaCheckBox::Refresh() {
  TVornObject* object = BoundObject();
  // Unbound, the value is 0 and the box shows unchecked.
  const std::int64_t value = object ? object->GetFieldInt(FieldKind(), static_cast<std::int32_t>(FieldId())) : 0;
  setChecked((value & BitMask(bitOffset_)) != 0);
  // Runs after every refresh, unbinding included.
  if (OnDataChanged) OnDataChanged();
}

void TsaCheckBox::SetMultiLine(bool on) {
  if (multiLine_ == on) return;
  multiLine_ = on;
  QSizePolicy policy = sizePolicy();
  // Makes layouts ask heightForWidth, so the wrapped caption gets its lines.
  policy.setHeightForWidth(on);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

QRect TsaCheckBox::CaptionRect(int width) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
                        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
  // Starts after the indicator and label spacing, keeps at least 1 pixel of width, and is left
  // unbounded in height so boundingRect measures the full wrap.
  return {indicator, 0, std::max(1, width - indicator), QWIDGETSIZE_MAX};
}

int TsaCheckBox::heightForWidth(int width) const {
  if (!multiLine_) return QCheckBox::heightForWidth(width);
  const QRect caption = fontMetrics().boundingRect(CaptionRect(width), Qt::TextWordWrap, text());
  // Never shorter than the single-line box.
  return std::max(caption.height(), QCheckBox::sizeHint().height());
}

QSize TsaCheckBox::sizeHint() const {
  const QSize single = QCheckBox::sizeHint();
  if (!multiLine_) return single;
  return {single.width(), heightForWidth(single.width())};
}

QSize TsaCheckBox::minimumSizeHint() const {
  // Wrapped, the caption needs no more width than the indicator and its longest word.
  if (!multiLine_) return QCheckBox::minimumSizeHint();
  // The width is the indicator plus four average characters.
  return {CaptionRect(0).left() + fontMetrics().averageCharWidth() * 4, QCheckBox::minimumSizeHint().height()};
}

void TsaCheckBox::paintEvent(QPaintEvent* event) {
  if (!multiLine_) {
    QCheckBox::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The indicator at the top of the first line, the caption wrapped beside it.
  option.text.clear();
  // The indicator is limited to single-line height, so it sits beside the first caption line.
  option.rect.setHeight(QCheckBox::sizeHint().height());
  painter.drawControl(QStyle::CE_CheckBox, option);
  painter.drawText(CaptionRect(width()).intersected(rect()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}

bool TsaCheckBox::hitButton(const QPoint& position) const {
  // In multi-line mode any point in the widget counts as a click on the box.
  return multiLine_ ? rect().contains(position) : QCheckBox::hitButton(position);
}

void TsaCheckBox::nextCheckState() {
  TVornObject* object = BoundObject();
  // Unbound, a click changes nothing, because the base toggle is never called.
  if (!object) return;
  // The wanted state is the opposite of what the box shows, which may lag behind the object.
  const bool wanted = !isChecked();
  switch (FieldKind()) {
    case FK_Byte:
    case FK_Word:
    case FK_LongWord:
    case Fk_LongBits: {
      // Sets or clears the bit in the current value: value 5, bit 1, wanted checked gives 7.
      std::int64_t value = object->GetFieldInt(FieldKind(), static_cast<std::int32_t>(FieldId()));
      value = wanted ? value | BitMask(bitOffset_) : value & ~BitMask(bitOffset_);
      if (FieldKind() == Fk_LongBits) {
        // A bit-set field takes the one bit as a set flag and a mask instead of a whole value.
        const TBitsChange change{static_cast<std::uint8_t>(wanted ? 1 : 0), static_cast<std::uint32_t>(BitMask(bitOffset_))};
        binding_.Write(&change);
      } else {
        binding_.Write(&value);  // the kind takes its value from the low bytes
      }
      break;
    }
    case FK_Bool: {
      const std::uint8_t flag = wanted ? 1 : 0;
      // A flag field is written as a single byte, 1 or 0, whatever the bit offset.
      binding_.Write(&flag);
      break;
    }
    // For any other kind, a click is ignored.
    default:
      break;
  }
}

void TsaCheckBox::HandleNotification(const TListenerMessage& message) {
  if (!binding_.Concerns(message)) return;
  if (message.Msg == vnDataChanged || message.Msg == vnStatusBits) Refresh();
  if (message.Msg == vnToBeDeleted) Bind(nullptr);
}

}  // namespace kyt
