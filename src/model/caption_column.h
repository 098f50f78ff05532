#pragma once
// The first column of rows whose caption is their name (the MIDI rows, whose caption carries the
// device state, and the console rows): it sits in the tree's main column beside the name columns
// of the other rows and reads left-aligned as they do; a caption column is otherwise centred.
#include "model/param_defs.h"

namespace kyt {

class TVornObject;

// Fills the descriptor at index 0 of `list` for `row`.
void AddCaptionColumn(TLParamDef& list, TVornObject& row);

}  // namespace kyt
