#include "ui/browser/cell_text.h"

#include "model/vorn_object.h"
#include "ui/browser/column_set.h"

namespace kyt {
namespace {
constexpr std::int32_t KytBoxTypeId = 603;
constexpr std::int32_t KytSavePendingField = 3;  // FK_Bool 3: save pending
constexpr std::int32_t KytStatusField = 3;       // FK_Special 3: status text

bool CountsFromOne(TSFieldKind kind) {
  return kind == FK_Byte || kind == FK_Word || kind == FK_Integer || kind == FK_LongWord;
}

std::string DefinedText(TVornObject* rowObject, const TLParam& d, const TParamsOpt& options) {
  TVornObject* fieldObject = d.Obj;
  if (!fieldObject) return rowObject->GetParamText(d, options);
  if (d.OneBased) {
    if (CountsFromOne(d.Kind)) return std::to_string(fieldObject->GetFieldInt(d.Kind, d.FieldId, d.SubIndex, 0) + 1);
    return fieldObject->GetParamText(d, options);
  }
  return (d.Kind == FK_Parameter ? rowObject : fieldObject)->GetParamText(d, options);
}
}  // namespace

std::string CellText(TVornObject* rowObject, const TColumnDef* def, int column, const TParamsOpt& options) {
  if (!def) return NoDefinitionText;
  try {
    std::string text = DefinedText(rowObject, def->Descriptor, options);
    if (text.empty() && column == 0 && def->Descriptor.Kind == FK_Text && def->Descriptor.FieldId == 0)
      text = rowObject->GetCaption();
    return text;
  } catch (...) {
    return {};  // an object whose field code fails shows an empty cell
  }
}

TCellStyle CellStyle(const TColumnDef& def) {
  TCellStyle style;
  style.Bold = (def.Descriptor.Options & PO_Bold) != 0;
  TVornObject* fieldObject = def.FieldObject();
  try {
    if (fieldObject && fieldObject->TypeId() == KytBoxTypeId &&
        fieldObject->GetFieldInt(FK_Bool, KytSavePendingField) != 0) {
      style.SavePending = true;
      if (def.Descriptor.Kind == FK_Special && def.Descriptor.FieldId == KytStatusField) style.Bold = true;
    }
  } catch (...) {
    style.SavePending = false;
  }
  return style;
}

}  // namespace kyt
