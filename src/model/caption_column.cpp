/*
 * Adds the "Name" caption column for a row as a 260-wide descriptor and then makes it
 * left-aligned.
 */
#include "model/caption_column.h"

#include <cstdint>

#include "model/field_kind.h"

namespace kyt {
namespace {
constexpr int CaptionWidth = 260;
constexpr std::uint8_t LeftAligned = 0;
}  // namespace

void AddCaptionColumn(TLParamDef& list, TVornObject& row) {
  AddParamDef(list, 0, FK_Special, FieldId_Caption, "Name", CaptionWidth, 0, 0, 0, nullptr, &row);
  // front() is the descriptor just filled at index 0; setting its alignment after the call
  // overrides the default.
  list.front().Alignment = LeftAligned;
}

}  // namespace kyt
