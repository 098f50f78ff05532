#include "ui/controls/field_check_box.h"

#include "model/announce.h"
#include "model/vorn_object.h"

namespace kyt {
namespace {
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
  const std::int64_t value = object ? object->GetFieldInt(FieldKind(), static_cast<std::int32_t>(FieldId())) : 0;
  setChecked((value & BitMask(bitOffset_)) != 0);
  if (OnDataChanged) OnDataChanged();
}

void TsaCheckBox::nextCheckState() {
  TVornObject* object = BoundObject();
  if (!object) return;
  const bool wanted = !isChecked();
  switch (FieldKind()) {
    case FK_Byte:
    case FK_Word:
    case FK_LongWord:
    case Fk_LongBits: {
      std::int64_t value = object->GetFieldInt(FieldKind(), static_cast<std::int32_t>(FieldId()));
      value = wanted ? value | BitMask(bitOffset_) : value & ~BitMask(bitOffset_);
      if (FieldKind() == Fk_LongBits) {
        const TBitsChange change{static_cast<std::uint8_t>(wanted ? 1 : 0), static_cast<std::uint32_t>(BitMask(bitOffset_))};
        binding_.Write(&change);
      } else {
        binding_.Write(&value);  // the kind takes its value from the low bytes
      }
      break;
    }
    case FK_Bool: {
      const std::uint8_t flag = wanted ? 1 : 0;
      binding_.Write(&flag);
      break;
    }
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
