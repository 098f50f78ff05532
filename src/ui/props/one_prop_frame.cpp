/*
 * Shows one parameter descriptor as a fixed-size row with a caption label and a value control.
 * SetParam copies the descriptor and binds the row through SetObject, whose refresh calls
 * PrepareValueControl. That maps the field kind to a control class, keeps the existing control if
 * it already has that class or else replaces it, then configures the control and binds it to the
 * field. Data-only refreshes change nothing here.
 */
#include "ui/props/one_prop_frame.h"

#include <QLabel>

#include "model/real_time.h"
#include "model/vorn_object.h"
#include "ui/browser/edit_link.h"
#include "ui/controls/calendar_edit.h"
#include "ui/controls/check_list_combo.h"
#include "ui/controls/field_check_box.h"
#include "ui/controls/field_combo_box.h"
#include "ui/controls/vorn_edit.h"

namespace kyt {
namespace {

// Example: the label ends at x=99 (2+97), the value control starts at 101 and ends at 305
// (101+204), inside the 308-wide row.
constexpr QRect LabelPlace(2, 3, 97, 17);
constexpr QRect ValuePlace(101, 1, 204, 21);

enum class TValueClass { CheckBox, Choice, Bits, Date, Edit, Display };

// Any kind not listed falls to Display, which is shown as a read-only, disabled edit.
TValueClass ValueClassOf(TSFieldKind kind) {
  switch (kind) {
    case FK_Bool: return TValueClass::CheckBox;
    case FK_WordKind:
    case FK_ByteKind:
    case FK_IntegerKind: return TValueClass::Choice;
    case Fk_LongBits:
    case FK_ByteBits:
    case FK_WordBits: return TValueClass::Bits;
    case FK_Date: return TValueClass::Date;
    case FK_Text:
    case FK_Byte:
    case FK_Word:
    case FK_SmallInt:
    case FK_Integer:
    case FK_LongWord:
    case FK_TimeDate:
    case FK_Single:
    case FK_ShortInt: return TValueClass::Edit;
    default: return TValueClass::Display;
  }
}

// Edit and Display share the TVornEdit class, so switching between them keeps the control and
// changes only its read-only flag.
bool IsOfClass(QWidget* control, TValueClass valueClass) {
  switch (valueClass) {
    case TValueClass::CheckBox: return qobject_cast<TsaCheckBox*>(control);
    case TValueClass::Choice: return qobject_cast<TsaComboBox*>(control);
    case TValueClass::Bits: return qobject_cast<TLMDVornCheckListCombo*>(control);
    case TValueClass::Date: return qobject_cast<TLmdVornCalendarEdit*>(control);
    case TValueClass::Edit:
    case TValueClass::Display: return qobject_cast<TVornEdit*>(control);
  }
  return false;
}

}  // namespace

TOnePropFrm::TOnePropFrm(const TFrameContext& context, QWidget* parent)
    : TPropsFrame(context, parent), label1_(new QLabel(this)) {
  label1_->setObjectName("Label1");
  label1_->setGeometry(LabelPlace);
  QFont font("Arial");
  font.setPixelSize(13);
  label1_->setFont(font);
  setFixedSize(RowWidth, RowHeight);
}

TOnePropFrm::TOnePropFrm(const TFrameContext& context, const TLParam& param, QWidget* parent)
    : TOnePropFrm(context, parent) {
  SetParam(param);
}

void TOnePropFrm::SetParam(const TLParam& param) {
  // SetObject refreshes even when the object is unchanged, so a new descriptor on the same object
  // still rebuilds the value control.
  param_ = param;
  SetObject(param_.Obj);
}

void TOnePropFrm::RefreshFromObject(TVornObject* object, bool dataOnly) {
  if (dataOnly) return;
  if (!object) {
    // Once the control is deleted the QPointer reads null, so a later bind creates a fresh
    // control.
    delete valueControl_.data();
    return;
  }
  PrepareValueControl();
  label1_->setText(QString::fromStdString(param_.Hint.empty() ? param_.Caption : param_.Hint));
}

void TOnePropFrm::PrepareValueControl() {
  const TValueClass valueClass = ValueClassOf(param_.Kind);
  // A control of the wrong class is deleted first; valueControl_ then reads null and the case
  // below creates the right one.
  if (valueControl_ && !IsOfClass(valueControl_, valueClass)) delete valueControl_.data();
  const TFrameContext& c = Context();
  TVornObject* object = Object();
  // Example: an FK_Date descriptor with PO_Editable gets an enabled calendar; without PO_Editable
  // the calendar is shown but disabled.
  const bool editable = (param_.Options & PO_Editable) != 0;
  const auto fieldId = static_cast<std::uint32_t>(param_.FieldId);
  switch (valueClass) {
    case TValueClass::CheckBox: {
      auto* box = qobject_cast<TsaCheckBox*>(valueControl_);
      if (!box) valueControl_ = box = new TsaCheckBox(c.Listeners, c.StatusList, this);
      box->SetFieldKind(param_.Kind);
      box->SetFieldId(fieldId);
      box->SetBitOffset(param_.BitNumber);
      box->Bind(object);
      break;
    }
    case TValueClass::Choice: {
      auto* combo = qobject_cast<TsaComboBox*>(valueControl_);
      if (!combo) valueControl_ = combo = new TsaComboBox(c.Listeners, c.StatusList, this);
      combo->SetFieldKind(param_.Kind);
      combo->SetGraphicMode((param_.Options & PO_DrawnChoice) != 0);
      combo->SetFieldId(fieldId);
      combo->Bind(object);
      break;
    }
    case TValueClass::Bits: {
      auto* bits = qobject_cast<TLMDVornCheckListCombo*>(valueControl_);
      if (!bits) valueControl_ = bits = new TLMDVornCheckListCombo(c.Listeners, c.StatusList, this);
      bits->SetFieldKind(param_.Kind);
      bits->SetFieldId(fieldId);
      bits->Bind(object);
      break;
    }
    case TValueClass::Date: {
      auto* date = qobject_cast<TLmdVornCalendarEdit*>(valueControl_);
      if (!date) valueControl_ = date = new TLmdVornCalendarEdit(c.Listeners, c.StatusList, this);
      date->SetFieldId(fieldId);
      date->Bind(object);
      break;
    }
    case TValueClass::Edit:
    case TValueClass::Display: {
      auto* edit = qobject_cast<TVornEdit*>(valueControl_);
      if (!edit) valueControl_ = edit = new TVornEdit(c.Listeners, c.StatusList, this);
      edit->SetFieldKind(param_.Kind);
      edit->SetFieldId(fieldId);
      edit->SetProsKind((param_.Options & PO_Percent) != 0);
      edit->SetDivBy10Kind((param_.Options & PO_DivBy10) != 0);
      edit->SetWheelInc((param_.Options & PO_WheelInc) != 0);
      edit->SetZeroAsOne(param_.OneBased != 0);
      edit->setReadOnly(valueClass == TValueClass::Display);
      edit->Bind(object);
      // Status and data bits reach the edit only from a real-time object.
      if ((param_.StatusMask || param_.DataMask) && dynamic_cast<TRealTime*>(object))
        edit->Watch(param_.StatusMask, param_.DataMask);
      break;
    }
  }
  // Every case above leaves valueControl_ non-null, so these calls always reach a control.
  valueControl_->setGeometry(ValuePlace);
  valueControl_->setEnabled(valueClass != TValueClass::Display && editable);
  valueControl_->show();
}

}  // namespace kyt
