#pragma once
// Field kinds and the value types a field of each kind is set with.
//
// A field is addressed by (kind, field id). Values travel as untyped pointers, typed by kind:
//   FK_Text, FK_CommandText           std::string
//   FK_Byte, FK_Bool, FK_ByteKind     std::uint8_t
//   FK_ShortInt                       std::int8_t
//   FK_Word, FK_WordKind              std::uint16_t
//   FK_SmallInt                       std::int16_t
//   FK_Integer, FK_IntegerKind        std::int32_t
//   FK_LongWord                       std::uint32_t
//   FK_Int64                          std::int64_t
//   FK_TimeDate, FK_Date, FK_Pros1000 double (days)
//   FK_Single                         float
//   FK_Color                          TColorValue
//   FK_Guid                           TGuid
//   FK_UniqueId                       TUniqueRef
//   Fk_LongBits, FK_ByteBits, FK_WordBits   TBitsChange (to set); storage is the plain unsigned word
//   FK_Status                         std::uint32_t mask (field id 1 sets, 0 clears)
//   FK_Command (id 15010)             TVornObject* (the object to copy data from)
//   every other kind                  eight raw bytes (whole-value copy)
#include <array>
#include <cstdint>

namespace kyt {

enum TSFieldKind : std::uint8_t {
  FK_Text = 0,
  FK_Byte,
  FK_Bool,
  FK_Word,
  FK_SmallInt,
  FK_Integer,
  FK_LongWord,
  FK_TimeDate,
  FK_WordKind,
  FK_ByteKind,
  FK_IntegerKind,
  Fk_LongBits,
  FK_Special,
  FK_Command,
  FK_Calculated,
  FK_Status,
  FK_Single,
  FK_ByteBits,
  FK_Date,
  FK_WordBits,
  FK_Pros1000,
  FK_Subobject,
  FK_ChanLevel,
  FK_Color,
  FK_Graphic,
  FK_CalibrateValue,
  FK_FieldImage,
  FK_Int64,
  FK_CommandText,
  FK_Guid,
  FK_ShortInt,
  FK_DoubleWordCommand,
  FK_UniqueId,
  FK_Parameter,
  FK_Undefined,
};
inline constexpr int FieldKindCount = 35;

// Setting bits of a bit-set field: Set 1 sets the mask bits, 0 clears them.
struct TBitsChange {
  std::uint8_t Set = 1;
  std::uint32_t Mask = 0;
};

struct TColorValue {
  std::array<std::uint8_t, 3> Bytes{};
  bool operator==(const TColorValue&) const = default;
};

struct TGuid {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4{};
  bool operator==(const TGuid&) const = default;
};

// A reference to another object by its class's type id and its unique id.
struct TUniqueRef {
  std::int32_t TypeId = 0;
  std::uint32_t UniqueId = 0;
  bool operator==(const TUniqueRef&) const = default;
};

// Field ids every object knows.
inline constexpr int FieldId_Caption = 1101;        // FK_Special: GetCaption
inline constexpr int FieldId_OwnerText = 1102;      // FK_Special: the owner's text for the same field
inline constexpr int FieldId_OwnerObject = 1104;    // FK_Special: FieldAddress goes to the owner
inline constexpr int FieldId_TypeName = 1105;       // FK_Special: TypeName of the type id
inline constexpr int FieldId_ReferenceText = 1106;  // FK_Special: "TypeName number, name"
inline constexpr int FieldId_Caption2 = 1107;       // FK_Special: GetCaption
inline constexpr int FieldId_CanDoText = 1001;      // FK_Integer: CanDo (3) as text
inline constexpr int FieldId_SubObjectItems = 1002; // FK_Integer: the sub-objects as pick-list items
inline constexpr int FieldId_AssignCommand = 15010; // FK_Command: copy another object's data
inline constexpr int FieldId_Self = 0xFFFF;         // FK_Subobject: ids above 0xFFFE are the object itself

}  // namespace kyt
