/*
 * Fills the descriptor at the given index in place. A list that is too short is first grown with
 * default descriptors, and any earlier contents at that index are reset before the fields are set.
 */
#include "model/param_defs.h"

namespace kyt {

void AddParamDef(TLParamDef& list, int index, TSFieldKind kind, int fieldId, const std::string& caption, int width,
                 std::uint32_t options, std::uint32_t statusMask, std::uint32_t dataMask, TVornObject* obj,
                 TVornObject* describing) {
  if (static_cast<int>(list.size()) <= index) list.resize(static_cast<std::size_t>(index) + 1);
  TLParam& p = list[static_cast<std::size_t>(index)];
  p = TLParam{};
  // Only the first column gets 16 extra pixels, so width 80 becomes 96 at index 0 and stays 80
  // elsewhere. Text columns are left-aligned and all others are centred.
  p.Width = width + (index == 0 ? 16 : 0);  // room for the tree's expand button and image
  p.Caption = caption;
  p.Hint = caption;
  p.Kind = kind;
  p.TextKind = kind;
  p.FieldId = fieldId;
  p.TextFieldId = fieldId;
  p.Options = options;
  p.StatusMask = statusMask;
  p.DataMask = dataMask;
  p.Obj = obj ? obj : describing;
  p.Alignment = kind == FK_Text ? 0 : 2;
}

}  // namespace kyt
