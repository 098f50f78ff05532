#pragma once
// What a field-bound edit shows for a field, and how the text an operator typed becomes the value
// handed to EditField. Standard C++ only, so the rules are tested without widgets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/field_kind.h"

namespace kyt {

class TVornObject;

// How an edit reads and writes numbers.
struct TFieldTextOptions {
  bool ZeroAsOne = false;    // numbers are shown one higher than stored (0 shows as 1)
  bool ProsKind = false;     // FK_Byte typed as percent 0..100, stored as 0..255
  bool DivBy10Kind = false;  // FK_Word typed in units with one decimal, stored as tenths
  bool DmxStyle = false;     // FK_Word typed and shown as a DMX address ("universe.channel")
};

// A value typed by its field kind, as EditField takes it.
class TFieldValue {
 public:
  using Storage = std::variant<std::string, std::uint8_t, std::uint16_t, std::int16_t, std::int32_t, std::uint32_t,
                               float, double, TGuid>;
  explicit TFieldValue(Storage value) : value_(std::move(value)) {}
  const void* Data() const;
  const Storage& Value() const { return value_; }

 private:
  Storage value_;
};

// The text an edit shows for the object's field; empty without an object.
std::string ShownFieldText(TVornObject* object, TSFieldKind kind, std::int32_t fieldId,
                           const TFieldTextOptions& options);

// The value of the typed text for a field of this kind; none when the text does not read as one
// (the edit then writes nothing) or the kind is not edited as text.
std::optional<TFieldValue> FieldValueFromText(TSFieldKind kind, std::string_view text,
                                              const TFieldTextOptions& options);

// A choice-list value as the field of this kind stores it (FK_ByteKind, FK_WordKind, FK_IntegerKind).
TFieldValue ChoiceFieldValue(TSFieldKind kind, std::int32_t value);

// Whether an edit of this kind reads its value as an integer from the object (and so may show it
// one higher, or as a DMX address).
bool IsEditedAsNumber(TSFieldKind kind);

}  // namespace kyt
