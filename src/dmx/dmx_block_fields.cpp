// A DMX block's fields, texts, columns and sources.
#include <cstring>

#include "dmx/dmx_area.h"
#include "dmx/dmx_block.h"
#include "dmx/source_list.h"

namespace kyt {
namespace {

// Indexed by the stored source kind 0..2; FormatChoice returns an empty string for anything else.
constexpr const char* SourceKindCaptions[] = {"Any", "Lightboard", "DMX Recorder"};
constexpr std::uint8_t SourceKindCount = 3;

// Converts seconds into fractions of a day, the unit of the block's times.
constexpr double SecondsInDays = 1.0 / 86400.0;
// What a reference added by source text carries.
const TDeviceRef::Settings TextSourceSettings{1, 1, 512, 0, 6 * SecondsInDays};

template <class T>
T ValueAt(const void* value) {
  // memcpy reads the value whatever its alignment.
  T result;
  std::memcpy(&result, value, sizeof result);
  return result;
}

}  // namespace

// Ids are unique only within a kind: Group, Enabled and Id are all 1, and Id points at id_ under
// both FK_Byte and FK_ByteKind.
void* TDmxBlock::FieldAddress(TSFieldKind kind, std::int32_t fieldId) {
  switch (kind) {
    case FK_Word:
      if (fieldId == BlockField_Group) return &group_;
      if (fieldId == BlockField_Universe) return &universe_;
      if (fieldId == BlockField_Number) return &number_;
      break;
    case FK_Bool:
      if (fieldId == BlockField_Enabled) return &enabled_;
      break;
    case FK_Byte:
      if (fieldId == BlockField_Id) return &id_;
      break;
    case FK_ByteKind:
      if (fieldId == BlockField_Id) return &id_;
      if (fieldId == BlockField_SourceKind) return &sourceKind_;
      break;
    default:
      break;
  }
  return TVornnetObject::FieldAddress(kind, fieldId);
}

std::string TDmxBlock::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t number) {
  switch (kind) {
    case FK_Text:
      if (fieldId == BlockField_Source) return SourceText();
      if (fieldId == BlockField_DeviceName) return DeviceName();
      break;
    case FK_Special:
      // The block's position in its area, counting from 1.
      if (fieldId == BlockField_Index) return std::to_string(IndexInOwner() + 1);
      if (fieldId == BlockField_Source) return SourceText();
      // This "device\name" caption is the text PerformDrop writes as an In block's source, which
      // SetSourceByText then splits at the backslash.
      if (fieldId == FieldId_Caption) return DeviceName() + "\\" + GetName();
      break;
    case FK_Graphic:
      return {};  // the content cell is painted, not written
    case FK_ByteKind:
      if (fieldId == BlockField_SourceKind) {
        const std::string caption = FormatChoice(kind, fieldId, sourceKind_, 0);
        return caption.empty() ? "??" : caption;
      }
      break;
    default:
      break;
  }
  return TVornnetObject::GetFieldText(kind, fieldId, a, number);
}

void TDmxBlock::SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) {
  // A null value changes nothing.
  if (!value) return;
  if (kind == FK_Text && fieldId == BlockField_Source) {
    SetSourceByText(*static_cast<const std::string*>(value));
  } else if (kind == FK_Bool && fieldId == BlockField_Enabled) {
    SetEnabled(ValueAt<std::uint8_t>(value) != 0);
  } else if (kind == FK_Byte && fieldId == BlockField_Id) {
    const auto id = ValueAt<std::uint8_t>(value);
    if (id == id_) return;
    id_ = id;
    AnnounceAllChanged();
  } else if (kind == FK_Word && (fieldId == BlockField_Group || fieldId == BlockField_Universe)) {
    // The base class writes the field first; OnAddressChange is only told here, so its answer is
    // ignored.
    TVornnetObject::SetField(kind, fieldId, broadcast, value);
    if (OnAddressChange) OnAddressChange(*this);
  } else if (kind == FK_ByteKind && fieldId == BlockField_SourceKind) {
    const auto sourceKind = ValueAt<std::uint8_t>(value);
    // Values with no caption are stored as 0 (Any): 5 becomes 0.
    const std::uint8_t stored = sourceKind < SourceKindCount ? sourceKind : 0;
    TVornnetObject::SetField(kind, fieldId, broadcast, &stored);
  } else {
    TVornnetObject::SetField(kind, fieldId, broadcast, value);
  }
}

std::string TDmxBlock::FormatChoice(TSFieldKind kind, std::int32_t fieldId, std::int32_t value, std::int32_t index) {
  if (kind == FK_ByteKind && fieldId == BlockField_SourceKind)
    return value >= 0 && value < SourceKindCount ? SourceKindCaptions[value] : std::string();
  return TVornnetObject::FormatChoice(kind, fieldId, value, index);
}

int TDmxBlock::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  int last = 0;
  AddParamDef(list, last, FK_Special, BlockField_Index, "Block", 40, 0, BlockReceiving | BlockReceivingHigh, 0);
  AddParamDefNext(list, last, FK_Bool, BlockField_Enabled, "Enabled", 50, PO_CheckImage | PO_NodeColumn);
  // Only blocks of an In area get a Source column.
  if (InInArea()) AddParamDefNext(list, last, FK_Special, BlockField_Source, "Source", 160, PO_NodeLive, BlockNoRelay);
  // The content column is Size(), 512, wide: one per slot.
  AddParamDefNext(list, last, FK_Graphic, BlockField_Content, "Content", Size(), 0, 0, BlockDataChanged);
  // last is the index of the last column added, so last + 1 is the column count.
  return last + 1;
}

TVornObject* TDmxBlock::Iterate(const IterateAction& action, bool stopOnTrue, int mode) {
  // The base result is returned early only when the caller asked to stop on a match.
  if (TVornObject* found = TVornnetObject::Iterate(action, stopOnTrue, mode); stopOnTrue && found) return found;
  return IterateBeside({sources_}, action, stopOnTrue, mode);
}

std::string TDmxBlock::SourceText() const {
  const std::int32_t count = sources_ ? sources_->ReferenceCount() : 0;
  // Shown texts, not names: SetSourceByText would take "No Source Defined" as a plain source name.
  if (count == 0) return "No Source Defined";
  if (count > 1) return "Multiple Sources";
  TDeviceRef* reference = sources_->ReferenceAt(0);
  // With one reference the text has the same "device\source" form that SetSourceByText splits.
  return reference->GetFieldText(FK_Text, RefField_Node) + "\\" + reference->GetFieldText(FK_Special, RefField_Source);
}

void TDmxBlock::SetSourceByText(const std::string& text) {
  // Splits at the first backslash: "Desk\Out 1" gives device "Desk" and name "Out 1"; "Out 1"
  // gives an empty device; "Desk\" has no name and changes nothing.
  const std::size_t cut = text.find('\\');
  const std::string device = cut == std::string::npos ? std::string() : text.substr(0, cut);
  const std::string name = cut == std::string::npos ? text : text.substr(cut + 1);
  if (name.empty()) return;
  // A reference is appended only when the block already has a list; a duplicate is never added.
  if (sources_ && !sources_->FindReference(device, name))
    sources_->AppendReference(device, name, TextSourceSettings);
  // The area is rebound even when nothing was appended.
  if (TDmxArea* area = Area()) area->BindSources();
  AnnounceAllChanged();
}

}  // namespace kyt
