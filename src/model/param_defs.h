#pragma once
// Property descriptors: one TLParam per column a browser or property frame shows for an object.
#include <cstdint>
#include <string>
#include <vector>

#include "model/field_kind.h"

namespace kyt {

class TVornObject;

// Options word bits of a descriptor.
inline constexpr std::uint32_t PO_NodeColumn = 0x0001;   // set by node classes for particular columns
inline constexpr std::uint32_t PO_LevelBar = 0x0008;     // draw an FK_Word value as a level bar
inline constexpr std::uint32_t PO_CheckImage = 0x0040;   // show an FK_Bool value as a check image
inline constexpr std::uint32_t PO_Bold = 0x0200;         // bold text
inline constexpr std::uint32_t PO_OwnedBy = 0x2000;      // the "Owned by..." column
inline constexpr std::uint32_t PO_NodeLive = 0x8000;     // set by node classes for particular columns

struct TLParam {
  std::int32_t Width = 0;
  std::string Caption;
  std::string Hint;
  TSFieldKind Kind = FK_Text;
  TSFieldKind TextKind = FK_Text;
  std::int32_t FieldId = 0;
  std::int32_t TextFieldId = 0;
  std::int32_t SubIndex = 0;
  std::uint32_t Options = 0;
  std::uint32_t StatusMask = 0;
  std::uint32_t DataMask = 0;
  TVornObject* Obj = nullptr;
  std::uint32_t Tag = 0;
  std::uint8_t BitNumber = 0;
  std::uint8_t OneBased = 0;
  std::uint8_t IsReference = 0;
  std::uint8_t Alignment = 2;  // 0 left, 2 centred
};

using TLParamDef = std::vector<TLParam>;

// Browser options passed along with a descriptor request.
struct TParamsOpt {
  std::vector<int> Sortable;  // indices of sortable columns
  int SortColumn = -1;
  int DisplayMode = 0;        // 0..5, chosen in the parameter filter
  std::uint32_t Filter = 0;
};

// Fills the descriptor at index, growing the list as needed; obj defaults to the describing object.
void AddParamDef(TLParamDef& list, int index, TSFieldKind kind, int fieldId, const std::string& caption, int width,
                 std::uint32_t options, std::uint32_t statusMask, std::uint32_t dataMask, TVornObject* obj,
                 TVornObject* describing);

// A pick-list entry: its text and the value or object it stands for.
struct TChoiceItem {
  std::string Text;
  std::int32_t Value = 0;
  TVornObject* Object = nullptr;
};
using TChoiceList = std::vector<TChoiceItem>;

}  // namespace kyt
