#pragma once
// What a cell of a column-mode row says and how its text is styled, read from the row's objects.
#include <string>

#include "model/param_defs.h"

namespace kyt {

class TVornObject;
struct TColumnDef;

inline constexpr const char* NoDefinitionText = "---";

// The text of the cell of `rowObject` at `column`, shown by `def` (none: "---").
std::string CellText(TVornObject* rowObject, const TColumnDef* def, int column, const TParamsOpt& options);

struct TCellStyle {
  bool Bold = false;
  bool Alert = false;      // the text is red
  bool Tentative = false;  // the text is italic and grey
  std::string Hint;        // the field object's word on the value, shown as the tooltip
};

// Bold when the descriptor or the field's object asks for it; red when the object wants attention;
// italic while the object waits for the value to be confirmed.
TCellStyle CellStyle(const TColumnDef& def);

}  // namespace kyt
