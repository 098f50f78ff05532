#pragma once
// The first column of every MIDI row (the "MIDI" row, its port lists, the ports): the row's
// caption, which carries the device state or why there are no devices. It sits in the tree's main
// column beside the name columns of the other rows and reads left-aligned as they do; a caption
// column is otherwise centred.
#include "model/param_defs.h"

namespace kyt {

class TVornObject;

// Fills the descriptor at index 0 of `list` for `row`.
void AddCaptionColumn(TLParamDef& list, TVornObject& row);

}  // namespace kyt
