/*
 * Turns a column definition into the text and style of one row object's cell. CellText asks either
 * the row object or the descriptor's own field object, depending on the field kind and one-based
 * display. It falls back to the caption for an empty main text column. Both functions log and
 * swallow any exception, so one failing object only blanks its cell or loses its emphasis.
 */
#include "ui/browser/cell_text.h"

#include "model/log_sink.h"
#include "model/vorn_object.h"
#include "ui/browser/column_set.h"

namespace kyt {
namespace {
bool CountsFromOne(TSFieldKind kind) {
  return kind == FK_Byte || kind == FK_Word || kind == FK_Integer || kind == FK_LongWord;
}

std::string DefinedText(TVornObject* rowObject, const TLParam& d, const TParamsOpt& options) {
  TVornObject* fieldObject = d.Obj;
  if (!fieldObject) return rowObject->GetParamText(d, options);
  if (d.OneBased) {
    // Raw value plus one for these integer kinds, so a stored 0 shows as 1; other one-based kinds
    // keep the object's own text.
    if (CountsFromOne(d.Kind)) return std::to_string(fieldObject->GetFieldInt(d.Kind, d.FieldId, d.SubIndex, 0) + 1);
    return fieldObject->GetParamText(d, options);
  }
  // Without one-based display a parameter-kind field is still asked of the row object even when a
  // field object is set.
  return (d.Kind == FK_Parameter ? rowObject : fieldObject)->GetParamText(d, options);
}
}  // namespace

std::string CellText(TVornObject* rowObject, const TColumnDef* def, int column, const TParamsOpt& options) {
  if (!def) return NoDefinitionText;
  try {
    std::string text = DefinedText(rowObject, def->Descriptor, options);
    // Only column 0 showing text field 0 falls back to the caption.
    if (text.empty() && column == 0 && def->Descriptor.Kind == FK_Text && def->Descriptor.FieldId == 0)
      text = rowObject->GetCaption();
    return text;
  } catch (...) {
    ReportSwallowedException(TLogModule::Ui, "an object's cell text");
    return {};  // an object whose field code fails shows an empty cell
  }
}

TCellStyle CellStyle(const TColumnDef& def) {
  TCellStyle style;
  style.Bold = (def.Descriptor.Options & PO_Bold) != 0;
  TVornObject* fieldObject = def.FieldObject();
  if (!fieldObject) return style;
  try {
    const TFieldEmphasis emphasis = fieldObject->FieldEmphasis(def.Descriptor.Kind, def.Descriptor.FieldId);
    // Bold from the descriptor's options survives; the other flags come from the field object
    // alone.
    style.Bold = style.Bold || emphasis.Bold;
    style.Alert = emphasis.Alert;
    style.Tentative = emphasis.Tentative;
    style.Hint = emphasis.Hint;
  } catch (...) {
    ReportSwallowedException(TLogModule::Ui, "an object's cell emphasis");
  }
  return style;
}

}  // namespace kyt
