// Field access of configuration objects: values, texts, compare-and-set, edits and increments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "model/announce.h"
#include "model/class_registry.h"
#include "model/object_stream.h"
#include "model/tree_change.h"
#include "model/value_format.h"
#include "model/vorn_object.h"

namespace kyt {
namespace {

// A day is 86,400,000 ms; time fields hold durations and dates as fractional days.
constexpr double MillisecondInDays = 1.0 / 86400000.0;
constexpr double MinimumDuration = 10 * MillisecondInDays;  // shorter durations are stored as 0
// One increment step of a FK_TimeDate field is 0.1 s, which is 1/864000 of a day.
constexpr double TenthOfSecondInDays = 1.0 / 864000.0;

// Copies bytes instead of dereferencing, so field addresses need not be aligned for T.
template <class T>
T Read(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof(T));
  return value;
}

// Compare-and-set of a plain value; answers whether it changed.
template <class T>
bool CompareAndSet(void* address, const void* value) {
  const T next = Read<T>(value);
  // Writes only on a difference, so an unchanged value returns false and SetField announces
  // nothing.
  if (Read<T>(address) == next) return false;
  std::memcpy(address, &next, sizeof(T));
  return true;
}

template <class T>
void ApplyBits(void* address, const void* value) {
  // The 32-bit mask is cut to T's width, so on a byte field mask 0x1FF acts as 0xFF. Example: Set
  // 0 with mask 0x06 on 0x0F leaves 0x09.
  const auto change = Read<TBitsChange>(value);
  T word = Read<T>(address);
  const auto mask = static_cast<T>(change.Mask);
  word = change.Set ? static_cast<T>(word | mask) : static_cast<T>(word & ~mask);
  std::memcpy(address, &word, sizeof(T));
}

// Lists the set bits as 1-based numbers: 0b1010 gives "2,4".
std::string SetBitNumbers(std::uint32_t word, int bits) {
  std::string text;
  for (int bit = 0; bit < bits; ++bit) {
    if (!(word & (1u << bit))) continue;
    if (!text.empty()) text += ',';
    text += std::to_string(bit + 1);
  }
  return text;
}

// Days since 1899-12-30 as a calendar date, "YYYY-MM-DD".
std::string DateText(double days) {
  // A value of 0, meaning no date, and non-finite values give empty text.
  if (days == 0 || !std::isfinite(days)) return {};
  // Civil-from-days (proleptic Gregorian); day 0 of this count is 1899-12-30, which is 25569 days before 1970-01-01.
  long long z = static_cast<long long>(std::floor(days)) - 25569 + 719468;
  // Example: day 25569 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, so d 1, m 1
  // and y 1970, which is 1970-01-01. The count runs from March so the leap day ends each computed
  // year.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld", y, m, d);
  return buffer;
}

// Uppercase hex in 8-4-4-4-12 groups; Data4 supplies the last two groups.
std::string GuidText(const TGuid& g) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buffer;
}

// These kinds are the ones GetFieldText can still show through GetFieldInt when the field has no
// address.
bool IsIntegerKind(TSFieldKind kind) {
  switch (kind) {
    case FK_Byte:
    case FK_Word:
    case FK_SmallInt:
    case FK_Integer:
    case FK_LongWord:
    case FK_ShortInt:
      return true;
    default:
      return false;
  }
}

// The range an increment keeps a field in.
struct IntRange {
  std::int64_t Min;
  std::int64_t Max;
};
// Increment bounds per integer kind. Signed kinds stop one short of their most negative value
// (-32767, -127, -2147483647); other kinds get 0..0.
IntRange IncrementRange(TSFieldKind kind) {
  switch (kind) {
    case FK_Byte: return {0, 255};
    case FK_Word: return {0, 65535};
    case FK_SmallInt: return {-32767, 32767};
    case FK_Integer: return {-2147483647, 2147483647};
    case FK_LongWord: return {0, 4294967295LL};
    case FK_ShortInt: return {-127, 127};
    default: return {0, 0};
  }
}

}  // namespace

// ---- reading ----

void* TVornObject::FieldAddress(TSFieldKind kind, std::int32_t fieldId) {
  switch (kind) {
    case FK_Text:
      // Only the name has storage in this base version; other text ids have no address.
      return fieldId == 0 ? &name_ : nullptr;
    case FK_Subobject:
      // Ids above 0xFFFE address the object itself. Other ids are sub-object indexes, so the
      // address is the sub-object pointer.
      return fieldId > 0xFFFE ? this : SubAt(fieldId);
    case FK_Special:
      // The owner-object id is passed up the owner chain unchanged; here it ends as nullptr at the
      // root.
      return fieldId == FieldId_OwnerObject && owner_ ? owner_->FieldAddress(kind, fieldId) : nullptr;
    default:
      return nullptr;
  }
}

std::int64_t TVornObject::GetFieldInt(TSFieldKind kind, std::int32_t fieldId, std::int32_t, std::int32_t) {
  // Field 0 of FK_Integer is computed rather than stored: it is the position in the owner.
  // FK_FieldImage answers -1 without any lookup.
  if (kind == FK_Integer && fieldId == 0) return IndexInOwner();
  if (kind == FK_FieldImage) return -1;
  void* address = FieldAddress(kind, fieldId);
  // A field with no address reads as 0.
  if (!address) return 0;
  switch (kind) {
    case FK_Byte:
    case FK_Bool:
    case FK_ByteKind:
    case FK_ByteBits:
      return Read<std::uint8_t>(address);
    case FK_ShortInt:
      return Read<std::int8_t>(address);
    case FK_Word:
    case FK_WordKind:
    case FK_WordBits:
      return Read<std::uint16_t>(address);
    case FK_SmallInt:
      return Read<std::int16_t>(address);
    case FK_Integer:
    case FK_IntegerKind:
      return Read<std::int32_t>(address);
    case FK_LongWord:
    case Fk_LongBits:
      return Read<std::uint32_t>(address);
    case FK_Int64:
      return Read<std::int64_t>(address);
    case FK_TimeDate:
      // Time fields are converted from days through DaysToMilliseconds.
      return DaysToMilliseconds(Read<double>(address));
    case FK_Pros1000:
      return DaysToPros1000(Read<double>(address));
    case FK_Color: {
      const auto c = Read<TColorValue>(address);
      // Example: bytes {1,2,3} give 66051, which is 0x010203.
      return c.Bytes[0] * 65536 + c.Bytes[1] * 256 + c.Bytes[2];
    }
    case FK_Subobject:
      // A sub-object's value is its address as an integer.
      return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(address));
    default:
      return 0;
  }
}

// Gives the raw days of a FK_TimeDate field, without the millisecond conversion GetFieldInt
// applies, or 0 when the field is absent.
double TVornObject::GetFieldFloat(std::int32_t fieldId) {
  void* address = FieldAddress(FK_TimeDate, fieldId);
  return address ? Read<double>(address) : 0.0;
}

double TVornObject::GetFieldDate(std::int32_t fieldId) {
  void* address = FieldAddress(FK_Date, fieldId);
  return address ? Read<double>(address) : 0.0;
}

std::string TVornObject::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t number) {
  if (kind == FK_Integer) {
    // The position is shown 1-based, so the first sub-object reads "1".
    if (fieldId == 0) return std::to_string(IndexInOwner() + 1);
    if (fieldId == FieldId_CanDoText) return std::to_string(CanDo(cdIdText, this, a, number));
  }
  if (kind == FK_Special) {
    switch (fieldId) {
      case FieldId_Caption:
      case FieldId_Caption2:
        return GetCaption();
      case FieldId_OwnerText:
        // Asks the owner for the same field, so the text comes from the nearest ancestor that
        // answers it; with no owner the text is empty.
        return owner_ ? owner_->GetFieldText(kind, fieldId, a, number) : std::string();
      case FieldId_TypeName:
        return TypeName(TypeId());
      case FieldId_ReferenceText:
        // Example: number 5 and name X give the type name followed by " 5, X".
        return TypeName(TypeId()) + " " + std::to_string(number) + ", " + GetName();
      default:
        break;
    }
  }
  if (void* address = FieldAddress(kind, fieldId)) {
    switch (kind) {
      case FK_WordKind:
        // Choice kinds show the text FormatChoice gives for the stored value, which the base
        // FormatChoice leaves empty.
        return FormatChoice(kind, fieldId, Read<std::uint16_t>(address), 0);
      case FK_ByteKind:
        return FormatChoice(kind, fieldId, Read<std::uint8_t>(address), 0);
      case FK_IntegerKind:
        return FormatChoice(kind, fieldId, Read<std::int32_t>(address), 0);
      case FK_UniqueId:
        return ReferenceText(Read<TUniqueRef>(address));
      default:
        return ValueText(kind, address, number);
    }
  }
  return IsIntegerKind(kind) ? std::to_string(GetFieldInt(kind, fieldId)) : "??";
}

std::string TVornObject::ValueText(TSFieldKind kind, const void* address, std::int32_t number) {
  // The low 16 bits of number pick a 1-based bit to show as On or Off. A word holding 5 with
  // number 3 tests mask 4 and shows On. Bits beyond the width show Off, and kinds other than byte,
  // word and long word show NoBit.
  if (const int bit = number & 0xFFFF; bit != 0) {
    std::uint32_t word = 0;
    int width = 0;
    switch (kind) {
      case FK_Byte: word = Read<std::uint8_t>(address); width = 8; break;
      case FK_Word: word = Read<std::uint16_t>(address); width = 16; break;
      case FK_LongWord: word = Read<std::uint32_t>(address); width = 32; break;
      default: return "NoBit";
    }
    return bit <= width && (word & (1u << (bit - 1))) ? "On" : "Off";
  }
  switch (kind) {
    case FK_Text: return *static_cast<const std::string*>(address);
    case FK_Byte: return std::to_string(Read<std::uint8_t>(address));
    case FK_Bool: return Read<std::uint8_t>(address) ? "On" : "Off";
    case FK_Word: return std::to_string(Read<std::uint16_t>(address));
    case FK_SmallInt: return std::to_string(Read<std::int16_t>(address));
    case FK_Integer: return std::to_string(Read<std::int32_t>(address));
    case FK_LongWord: return std::to_string(Read<std::uint32_t>(address));
    case FK_ShortInt: return std::to_string(Read<std::int8_t>(address));
    case FK_TimeDate: return DurationText(Read<double>(address));
    case FK_Single: {
      char buffer[64];
      // Shown with two decimals, so 3.14159 shows 3.14.
      std::snprintf(buffer, sizeof buffer, "%2.2f", static_cast<double>(Read<float>(address)));
      return buffer;
    }
    case FK_ByteBits: return SetBitNumbers(Read<std::uint8_t>(address), 8);
    case FK_WordBits: return SetBitNumbers(Read<std::uint16_t>(address), 16);
    case FK_Date: return DateText(Read<double>(address));
    case FK_Pros1000: return PercentText(DaysToPros1000(Read<double>(address)));
    case FK_Color:
    case FK_Graphic: return {};
    case FK_Guid: return GuidText(Read<TGuid>(address));
    default: return "??";
  }
}

std::string TVornObject::ReferenceText(const TUniqueRef& ref) {
  // A zero unique id looks nothing up. The target's own reference text is used only when its type
  // id matches the reference; otherwise the plain form below is used.
  TVornObject* target = ref.UniqueId != 0 ? FindByUniqueId(ref.UniqueId, 0) : nullptr;
  if (target && target->TypeId() == ref.TypeId)
    return target->GetFieldText(FK_Special, FieldId_ReferenceText, 0, static_cast<std::int32_t>(ref.UniqueId & 0xFFFF));
  // Both forms number the object by the low 16 bits of its unique id, so 0x00020005 shows 5. With
  // type id 0 and no matching target, the text is empty.
  if (ref.TypeId != 0) return TypeName(ref.TypeId) + " " + std::to_string(ref.UniqueId & 0xFFFF);
  return {};
}

// Passes on the descriptor's text kind, field id, sub index and bit number; the options are
// ignored.
std::string TVornObject::GetParamText(const TLParam& d, const TParamsOpt&) {
  return GetFieldText(d.TextKind, d.TextFieldId, d.SubIndex, d.BitNumber);
}

// Empty text means no choice exists for that value, which also ends GetFieldItems at once.
std::string TVornObject::FormatChoice(TSFieldKind, std::int32_t, std::int32_t, std::int32_t) { return {}; }

std::int32_t TVornObject::FieldRequest(TSFieldKind kind, std::int32_t fieldId, std::int32_t request, void* data) {
  // Forwards to the object that holds the field. When that is this object or none, the answer is
  // 0, which also stops the forwarding.
  TVornObject* holder = FindFieldOwner(kind, fieldId);
  return holder && holder != this ? holder->FieldRequest(kind, fieldId, request, data) : 0;
}

// ---- writing ----

bool TVornObject::StoreFieldValue(TSFieldKind kind, std::int32_t fieldId, void* address, const void* value) {
  // Answers whether the stored value changed; on false, SetField stops without announcing. Signed
  // and unsigned kinds of one width share the same byte comparison.
  switch (kind) {
    case FK_Text:
      if (*static_cast<std::string*>(address) == *static_cast<const std::string*>(value)) return false;
      *static_cast<std::string*>(address) = *static_cast<const std::string*>(value);
      return true;
    case FK_Byte:
    case FK_ByteKind:
    case FK_ShortInt:
      return CompareAndSet<std::uint8_t>(address, value);
    case FK_Bool: {
      // Any nonzero input is stored as 1.
      const std::uint8_t next = Read<std::uint8_t>(value) ? 1 : 0;
      if (Read<std::uint8_t>(address) == Read<std::uint8_t>(value)) return false;
      std::memcpy(address, &next, 1);
      return true;
    }
    case FK_Word:
    case FK_WordKind:
    case FK_SmallInt:
      return CompareAndSet<std::uint16_t>(address, value);
    case FK_Integer:
    case FK_IntegerKind:
    case FK_LongWord:
      return CompareAndSet<std::uint32_t>(address, value);
    case FK_Int64:
      return CompareAndSet<std::int64_t>(address, value);
    case FK_UniqueId:
      return CompareAndSet<TUniqueRef>(address, value);
    case FK_Single:
      return CompareAndSet<float>(address, value);
    case FK_Color:
      return CompareAndSet<TColorValue>(address, value);
    case FK_Guid:
      return CompareAndSet<TGuid>(address, value);
    case FK_TimeDate:
    case FK_Pros1000: {
      double days = Read<double>(value);
      // Durations under 10 ms become 0; for example, 5 ms (about 5.8e-8 days) is stored as 0.
      // These time kinds, dates and bit sets report a change even when the value is the same.
      if (std::fabs(days) < MinimumDuration) days = 0;
      std::memcpy(address, &days, sizeof days);
      return true;
    }
    case FK_Date: {
      // Dates keep whole days only, so 45000.75 is stored as 45000.
      const double day = std::floor(Read<double>(value));
      std::memcpy(address, &day, sizeof day);
      return true;
    }
    // Bit kinds apply the TBitsChange to the stored word rather than replacing it.
    case Fk_LongBits: ApplyBits<std::uint32_t>(address, value); return true;
    case FK_WordBits: ApplyBits<std::uint16_t>(address, value); return true;
    case FK_ByteBits: ApplyBits<std::uint8_t>(address, value); return true;
    default:
      // Whole-value copy: classes that store such a field in fewer bytes handle SetField themselves.
      std::memcpy(address, value, 8);
      (void)fieldId;
      return true;
  }
}

TSortedCollection* TVornObject::OwnerSortedCollection() const {
  // With no owner or no sub-object list, the answer is nullptr. The static_cast below relies on
  // Sorted(), which TSortedCollection's constructor sets.
  if (!owner_ || !owner_->subObjects_ || !owner_->subObjects_->Sorted()) return nullptr;
  return static_cast<TSortedCollection*>(owner_->subObjects_);
}

bool TVornObject::OwnerSortsByThisField(const void* fieldAddress) {
  TSortedCollection* sorted = OwnerSortedCollection();
  // True when the owner's key for this object is the address of the given field, so the owner's
  // list is ordered by that field's storage.
  return sorted && sorted->KeyOf(this) == reinterpret_cast<TSortKey>(fieldAddress);
}

void TVornObject::SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) {
  if (kind == FK_Command) {
    // The value points to a TVornObject pointer. A null value or pointer assigns nothing, yet the
    // notifications at the end still run.
    if (fieldId == FieldId_AssignCommand && value)
      if (TVornObject* source = Read<TVornObject*>(value)) Assign(*source);
  } else if (void* address = FieldAddress(kind, fieldId)) {
    // A field without storage here belongs to a class that stores it in its own SetField override;
    // nothing is stored then, but the change is still announced below.
    if (!value) return;
    // The name goes through SetName and returns here, so SetField itself announces nothing for it.
    if (kind == FK_Text && fieldId == 0) {
      SetName(*static_cast<const std::string*>(value));
      return;
    }
    // This applies only to word field 0, and only when the owner's sorted collection keys on it.
    if ((kind == FK_Word || kind == FK_WordKind) && fieldId == 0 && OwnerSortsByThisField(address)) {
      // The number is the owner's sort key: take the object out, renumber it and put it back in order.
      const auto previous = Read<std::uint16_t>(address);
      // An unchanged number returns early with no announcement.
      if (previous == Read<std::uint16_t>(value)) return;
      TSortedCollection* sorted = OwnerSortedCollection();
      {
        // The removal and reinsertion run inside one TreeChangeGuard scope, which ends before the
        // announcement below.
        TreeChangeGuard bracket;
        sorted->Remove(this);
        std::memcpy(address, value, sizeof(std::uint16_t));
        // Insert into a no-duplicates collection returns without inserting when the key exists, so
        // an unchanged count marks a rejected number.
        const std::int32_t countBefore = sorted->Count();
        sorted->Insert(this);
        if (sorted->Count() == countBefore) {
          // A sibling holds that number and the collection keeps no duplicates: keep the old number
          // rather than leave the object outside its owner's collection.
          std::memcpy(address, &previous, sizeof previous);
          sorted->Insert(this);
          return;
        }
      }
      // The owner's list order may have changed, so the object announces vnSubsDirty before the
      // usual notifications.
      AnnounceSelf(vnSubsDirty);
    } else if (!StoreFieldValue(kind, fieldId, address, value)) {
      return;
    }
  }
  // broadcast sends vnDataInc through NotifyTarget; FieldChanged then sends vnDataChanged unless
  // the object is still being constructed.
  if (broadcast) NotifyTarget()->AnnounceSelf(vnDataInc);
  FieldChanged(kind, fieldId, false);
}

void TVornObject::SetFieldEx(TSFieldKind kind, std::int32_t fieldId, std::int32_t, std::int32_t, bool broadcast,
                             const void* value) {
  // The two extra parameters are ignored here.
  SetField(kind, fieldId, broadcast, value);
}

void TVornObject::FieldChanged(TSFieldKind kind, std::int32_t, bool quiet) {
  if (quiet || HasFlag(ofConstructing)) return;
  Announce(vnDataChanged, NotifyTarget(), kind);
}

bool TVornObject::ValidateFieldChange(bool increment, TSFieldKind kind, const void* value, std::int32_t fieldId) {
  // Increments and null values always pass.
  if (increment || !value) return true;
  // When the owner numbers its sub-objects, a number is refused if another sub-object with the
  // same type id already has it. With siblings numbered 1 and 2, setting 2 fails and setting 3
  // passes.
  if (kind == FK_Word && fieldId == 0 && owner_ && owner_->CanDo(cdNumberSubs, this) > 0) {
    const std::uint16_t number = Read<std::uint16_t>(value);
    for (std::int32_t i = 0; i < owner_->SubCount(); ++i) {
      TVornObject* sibling = owner_->SubAt(i);
      if (sibling && sibling != this && sibling->TypeId() == TypeId() && sibling->GetFieldInt(FK_Word, 0) == number)
        return false;
    }
    return true;
  }
  // Otherwise, a byte or word field that is the sort key of a no-duplicates owner list is refused
  // for any value.
  if (kind == FK_Byte || kind == FK_Word) {
    TSortedCollection* sorted = OwnerSortedCollection();
    if (sorted && !sorted->Duplicates() && OwnerSortsByThisField(FieldAddress(kind, fieldId))) return false;
  }
  return true;
}

// Lists only the kinds for which IncrementField has arithmetic; booleans, kinds, bit sets and
// texts are excluded.
bool TVornObject::CanIncrement(TSFieldKind kind) {
  switch (kind) {
    case FK_Byte:
    case FK_Word:
    case FK_SmallInt:
    case FK_Integer:
    case FK_LongWord:
    case FK_TimeDate:
    case FK_Single:
    case FK_Pros1000:
    case FK_ShortInt:
      return true;
    default:
      return false;
  }
}

bool EditField(TVornObject* object, bool validate, TSFieldKind kind, std::int32_t param1, std::int32_t param2,
               const void* value, std::int32_t fieldId) {
  if (!object) return false;
  if (validate && !object->ValidateFieldChange(false, kind, value, fieldId)) return false;
  // Request gets the first chance with rqSetField, and when it answers true, SetFieldEx is
  // skipped. Edits never broadcast, and the result is true even if nothing changed.
  if (!object->Request(object, rqSetField, 1, value, fieldId, kind, object->UniqueId()))
    object->SetFieldEx(kind, fieldId, param1, param2, false, value);
  return true;
}

bool IncrementField(TVornObject* object, bool validate, TSFieldKind kind, std::int32_t, std::int32_t delta,
                    std::int32_t fieldId) {
  // A missing object or a zero step does nothing and answers false.
  if (!object || delta == 0) return false;
  if (validate && !object->ValidateFieldChange(true, kind, &delta, fieldId)) return false;
  // A request that handles the increment counts as success.
  if (object->Request(object, rqIncrementField, 0, &delta, fieldId, kind, object->UniqueId())) return true;
  if (!object->CanIncrement(kind)) return false;
  void* address = object->FieldAddress(kind, fieldId);
  if (!address) return false;

  switch (kind) {
    case FK_TimeDate: {
      const double current = Read<double>(address);
      // Each step is 0.1 s, and the result never goes below 0: at 0.3 s, delta -5 gives 0.
      const double next = std::max(0.0, current + delta * TenthOfSecondInDays);
      if (next == current) return false;
      object->SetField(kind, fieldId, true, &next);
      return true;
    }
    case FK_Pros1000: {
      const int current = DaysToPros1000(Read<double>(address));
      // Steps are whole Pros1000 units, floored at 0, and converted back to days before storing.
      const int next = std::max(0, current + delta);
      if (next == current) return false;
      const double days = Pros1000ToDays(next);
      object->SetField(kind, fieldId, true, &days);
      return true;
    }
    case FK_Single: {
      // Each step adds a tenth with no bounds, so this case always reports a change.
      const float next = Read<float>(address) + static_cast<float>(delta) / 10.0f;
      object->SetField(kind, fieldId, true, &next);
      return true;
    }
    default:
      break;
  }

  const IntRange range = IncrementRange(kind);
  const std::int64_t current = object->GetFieldInt(kind, fieldId);
  std::int64_t next = current;
  // Example: a byte at 250 with delta 10 becomes 255; at 255 it stays, and the call returns false.
  if (delta > 0 && current < range.Max) next = std::min<std::int64_t>(current + delta, range.Max);
  if (delta < 0 && current > range.Min) next = std::max<std::int64_t>(current + delta, range.Min);
  if (next == current) return false;
  // Little-endian hosts: the low bytes of the 64-bit value are the field's value at any width.
  object->SetField(kind, fieldId, true, &next);
  return true;
}

// ---- comparison and pick-lists ----

int TVornObject::CompareField(TVornObject& other, TSFieldKind kind, std::int32_t fieldId) {
  switch (kind) {
    case FK_Text: {
      // Texts compare case-insensitively through UpperAscii.
      const std::string a = UpperAscii(GetFieldText(kind, fieldId));
      const std::string b = UpperAscii(other.GetFieldText(kind, fieldId));
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    case FK_Byte:
    case FK_Word:
    case FK_SmallInt:
    case FK_Integer:
    case FK_LongWord:
    case FK_ShortInt: {
      const std::int64_t a = GetFieldInt(kind, fieldId);
      const std::int64_t b = other.GetFieldInt(kind, fieldId);
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    case FK_TimeDate:
    case FK_Date: {
      const double a = kind == FK_Date ? GetFieldDate(fieldId) : GetFieldFloat(fieldId);
      const double b = kind == FK_Date ? other.GetFieldDate(fieldId) : other.GetFieldFloat(fieldId);
      // Times within one millisecond of each other count as equal.
      if (std::fabs(a - b) < MillisecondInDays) return 0;
      return a > b ? 1 : -1;
    }
    default:
      // Other kinds always compare equal.
      return 0;
  }
}

TChoiceList TVornObject::GetFieldItems(TSFieldKind kind, std::int32_t fieldId) {
  if (kind == FK_Integer && fieldId == FieldId_SubObjectItems) return SubObjectList(false);
  TChoiceList items;
  // Values 0, 1, 2 and so on are passed to FormatChoice until one gives empty text, so only
  // choices contiguous from 0 appear.
  for (std::int32_t value = 0;; ++value) {
    std::string text = FormatChoice(kind, fieldId, value, value);
    if (text.empty()) break;
    items.push_back({std::move(text), value, nullptr});
  }
  return items;
}

TChoiceList TVornObject::SubObjectList(bool withNoneEntry) {
  TChoiceList items;
  // The optional "----" entry carries -1, meaning none.
  if (withNoneEntry) items.push_back({"----", -1, nullptr});
  // Null sub-objects are skipped, but each entry keeps its sub index, so values can have gaps; a
  // negative count lists nothing.
  for (std::int32_t i = 0; i < std::max(SubCount(), 0); ++i)
    if (TVornObject* sub = SubAt(i)) items.push_back({sub->GetName(), i, sub});
  return items;
}

TChoiceList ChoiceList(const std::function<std::string(std::int32_t)>& producer, std::int32_t maximum) {
  TChoiceList items;
  for (std::int32_t value = 0; value <= maximum; ++value) {
    std::string text = producer(value);
    if (text.empty() || text.front() == '?') break;
    items.push_back({std::move(text), value, nullptr});
  }
  return items;
}

// ---- property descriptors ----

int TVornObject::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  // The base class describes a single column, the name at index 0 with width 120, and returns the
  // count 1.
  AddParamDef(list, 0, FK_Text, 0, "Name", 120);
  return 1;
}

void TVornObject::AddParamDef(TLParamDef& list, int index, TSFieldKind kind, int fieldId, const std::string& caption,
                              int width, std::uint32_t options, std::uint32_t statusMask, std::uint32_t dataMask,
                              TVornObject* obj) {
  // Forwards to the free function, adding this object as the last argument.
  kyt::AddParamDef(list, index, kind, fieldId, caption, width, options, statusMask, dataMask, obj, this);
}

void TVornObject::AddParamDefNext(TLParamDef& list, int& counter, TSFieldKind kind, int fieldId,
                                  const std::string& caption, int width, std::uint32_t options,
                                  std::uint32_t statusMask, std::uint32_t dataMask, TVornObject* obj) {
  // The counter is advanced before use, so a counter at 0 after the name adds index 1 and is left
  // at 1.
  ++counter;
  AddParamDef(list, counter, kind, fieldId, caption, width, options, statusMask, dataMask, obj);
}

std::string TVornObject::GetColumnCaption(TSFieldKind kind, std::int32_t fieldId) {
  // Default captions are Name for the name text and ID for word field 0; every other field gets
  // empty text.
  if (kind == FK_Text && fieldId == 0) return "Name";
  if (kind == FK_Word && fieldId == 0) return "ID";
  return {};
}

}  // namespace kyt
