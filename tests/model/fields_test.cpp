/*
 * Tests the field interface of the model objects through the TProbe test object. The tests cover
 * setting fields by kind and id with their change messages, reading fields as text, integers and
 * floats, stepping them with IncrementField, editing with EditField under sibling and owner rules,
 * and describing columns through param defs. SetField takes an untyped pointer to a value, so each
 * call's value type must match its kind. The fixture's recorder logs each message with its object
 * and extra value, and tests clear it before the step they check. Durations are held as fractions
 * of a day, so Millisecond and Second are stated in days.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/field_kind.h"
#include "model/param_defs.h"
#include "model/value_format.h"
#include "model/vorn_object.h"
#include "model_test_support.h"

namespace kyt::test {
namespace {

class Fields : public ModelTest {};

// One millisecond as a fraction of a day of 86'400'000 ms.
constexpr double Millisecond = 1.0 / 86400000.0;
constexpr double Second = 1000 * Millisecond;

template <class T>
std::function<void(TProbe&)> Set(TSFieldKind kind, std::int32_t fieldId, T value) {
  // The lambda keeps its own copy of value and passes its address, with no broadcast; T must be
  // the type the kind stores.
  return [=](TProbe& p) { p.SetField(kind, fieldId, false, &value); };
}

TEST_F(Fields, SetFieldAnnouncesARepeatedValueOnlyForAlwaysChangedKinds) {
  struct Case {
    const char* name;
    std::function<void(TProbe&)> set;
    TSFieldKind kind;
    bool repeatAnnounces;
  };
  TGuid guid;
  guid.Data1 = 7;
  // Date, duration, level, the three bit kinds and the whole-value copy announce even when the
  // value is unchanged; plain numbers, color, guid and text announce only a change. Each case
  // makes the same call twice.
  const std::vector<Case> cases = {
      {"byte", Set<std::uint8_t>(FK_Byte, 0, 7), FK_Byte, false},
      {"bool", Set<std::uint8_t>(FK_Bool, 0, 1), FK_Bool, false},
      {"shortint", Set<std::int8_t>(FK_ShortInt, 0, -3), FK_ShortInt, false},
      {"word", Set<std::uint16_t>(FK_Word, 1, 300), FK_Word, false},
      {"smallint", Set<std::int16_t>(FK_SmallInt, 0, -300), FK_SmallInt, false},
      {"integer", Set<std::int32_t>(FK_Integer, 1, -70000), FK_Integer, false},
      {"longword", Set<std::uint32_t>(FK_LongWord, 0, 4000000000u), FK_LongWord, false},
      {"int64", Set<std::int64_t>(FK_Int64, 0, -5), FK_Int64, false},
      {"single", Set<float>(FK_Single, 0, 1.5f), FK_Single, false},
      {"color", Set<TColorValue>(FK_Color, 0, TColorValue{{1, 2, 3}}), FK_Color, false},
      {"guid", Set<TGuid>(FK_Guid, 0, guid), FK_Guid, false},
      {"text", Set<std::string>(FK_Text, 1, "t"), FK_Text, false},
      {"date", Set<double>(FK_Date, 0, 45000.0), FK_Date, true},
      {"duration", Set<double>(FK_TimeDate, 0, Second), FK_TimeDate, true},
      {"level", Set<double>(FK_Pros1000, 0, 1.0 / 864000), FK_Pros1000, true},
      {"byte bits", Set<TBitsChange>(FK_ByteBits, 0, {1, 0x5}), FK_ByteBits, true},
      {"word bits", Set<TBitsChange>(FK_WordBits, 0, {1, 0x5}), FK_WordBits, true},
      {"long bits", Set<TBitsChange>(Fk_LongBits, 0, {1, 0x5}), Fk_LongBits, true},
      {"whole-value copy", Set<std::uint64_t>(FK_Calculated, 0, 42), FK_Calculated, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto probe = MakeOwned<TProbe>();
    recorder.Clear();
    c.set(*probe);
    // The first set on a fresh probe must announce exactly one vnDataChanged that names the probe,
    // with the kind as extra.
    ASSERT_EQ(recorder.Log.size(), 1u);
    EXPECT_EQ(recorder.Log[0].Message, vnDataChanged);
    EXPECT_EQ(recorder.Log[0].Object, probe.get());
    EXPECT_EQ(recorder.Log[0].Extra, c.kind);
    c.set(*probe);
    EXPECT_EQ(recorder.Log.size(), c.repeatAnnounces ? 2u : 1u);
  }
}

TEST_F(Fields, SetFieldStoresByTheRuleOfItsKind) {
  auto p = MakeOwned<TProbe>();
  const std::uint8_t two = 2;
  p->SetField(FK_Bool, 0, false, &two);
  // Any nonzero bool is stored as 1.
  EXPECT_EQ(p->Bool, 1);

  const double dateAndTime = 45000.75;
  p->SetField(FK_Date, 0, false, &dateAndTime);
  // A date keeps only its whole day, so 45000.75 becomes 45000.0.
  EXPECT_EQ(p->Date, 45000.0);

  p->WordBits = 0x00F0;
  // A first member of 0 clears the masked bits: 0x00F0 without 0x0030 leaves 0x00C0.
  const TBitsChange clear{0, 0x0030};
  p->SetField(FK_WordBits, 0, false, &clear);
  EXPECT_EQ(p->WordBits, 0x00C0);

  struct Duration {
    double in;
    double stored;
  };
  // Durations below 10 ms are stored as 0, so 5 ms and 9.9 ms drop; 10 ms, also written as 0.01 s
  // over 86'400, is kept.
  for (const auto& d : {Duration{5 * Millisecond, 0}, Duration{9.9 * Millisecond, 0},
                        Duration{10.0 / 86400000.0, 10.0 / 86400000.0}, Duration{0.01 / 86400, 0.01 / 86400}}) {
    SCOPED_TRACE(d.in);
    p->SetField(FK_TimeDate, 0, false, &d.in);
    EXPECT_EQ(p->Time, d.stored);
  }
}

TEST_F(Fields, BroadcastAnnouncesDataIncFirst) {
  auto p = MakeOwned<TProbe>();
  const std::uint8_t value = 3;
  // Broadcasting adds vnDataInc before the change message.
  p->SetField(FK_Byte, 0, true, &value);
  EXPECT_EQ(recorder.Messages(), (std::vector<std::uint32_t>{vnDataInc, vnDataChanged}));
}

TEST_F(Fields, NameFieldGoesThroughSetName) {
  auto p = MakeOwned<TProbe>();
  const std::string name = "n";
  // Text field 0 is the name: the set goes through SetName and sends only vnNameChanged, with no
  // vnDataChanged.
  p->SetField(FK_Text, 0, false, &name);
  EXPECT_EQ(p->NameOrEmpty(), "n");
  EXPECT_EQ(recorder.Messages(), (std::vector<std::uint32_t>{vnNameChanged}));
}

// A class that keeps a field itself and relies on the inherited SetField to announce it.
TEST_F(Fields, SetFieldOfAFieldWithoutStorageStillAnnounces) {
  auto p = MakeOwned<TProbe>();
  const std::int32_t value = 1;
  // Id 4 has no storage in the probe, yet the call still ends with vnDataChanged.
  p->SetField(FK_Special, 4, false, &value);
  EXPECT_EQ(recorder.Messages(), (std::vector<std::uint32_t>{vnDataChanged}));
}

TEST_F(Fields, AssignCommandCopiesAnotherObjectsData) {
  auto source = MakeOwned<TProbe>();
  source->SetName("from");
  source->Byte = 77;
  auto target = MakeOwned<TProbe>();
  TVornObject* from = source.get();
  // For the assign command, the data is the address of a TVornObject pointer to copy from; both
  // the name and the byte come across.
  target->SetField(FK_Command, FieldId_AssignCommand, false, &from);
  EXPECT_EQ(target->NameOrEmpty(), "from");
  EXPECT_EQ(target->Byte, 77);
}

TEST_F(Fields, TextsByKindIdAndBitNumber) {
  auto root = MakeOwned<TNumberingRoot>();
  root->SetName("root");
  AddChild(*root);
  AddChild(*root);
  TProbe* p = AddChild(*root, "third");  // number 3, position 2
  struct Case {
    const char* name;
    std::function<void(TProbe&)> setup;
    TSFieldKind kind;
    std::int32_t fieldId;
    std::int32_t number;
    std::string text;
  };
  auto none = [](TProbe&) {};
  const std::vector<Case> cases = {
      {"position", none, FK_Integer, 0, 0, "3"},
      {"CanDo (3)", none, FK_Integer, FieldId_CanDoText, 0, "0"},
      {"bool on", [](TProbe& o) { o.Bool = 1; }, FK_Bool, 0, 0, "On"},
      {"bool off", [](TProbe& o) { o.Bool = 0; }, FK_Bool, 0, 0, "Off"},
      {"word bit 3 set", [](TProbe& o) { o.Word1 = 0x0004; }, FK_Word, 1, 3, "On"},
      {"word bit 3 clear", [](TProbe& o) { o.Word1 = 0xFFFB; }, FK_Word, 1, 3, "Off"},
      {"longword bit 32", [](TProbe& o) { o.Long = 0x80000000u; }, FK_LongWord, 0, 32, "On"},
      {"single has no bits", none, FK_Single, 0, 1, "NoBit"},
      {"byte", [](TProbe& o) { o.Byte = 200; }, FK_Byte, 0, 0, "200"},
      {"shortint", [](TProbe& o) { o.Short = -5; }, FK_ShortInt, 0, 0, "-5"},
      {"smallint", [](TProbe& o) { o.Small = -300; }, FK_SmallInt, 0, 0, "-300"},
      {"longword", [](TProbe& o) { o.Long = 4000000000u; }, FK_LongWord, 0, 0, "4000000000"},
      {"single", [](TProbe& o) { o.Single = 1.5f; }, FK_Single, 0, 0, "1.50"},
      {"byte bits", [](TProbe& o) { o.ByteBits = 0x85; }, FK_ByteBits, 0, 0, "1,3,8"},
      {"word bits", [](TProbe& o) { o.WordBits = 0x8000; }, FK_WordBits, 0, 0, "16"},
      {"90 seconds", [](TProbe& o) { o.Time = 90 * Second; }, FK_TimeDate, 0, 0, "01:30.00"},
      {"2 hours", [](TProbe& o) { o.Time = 7200 * Second; }, FK_TimeDate, 0, 0, "02:00:00"},
      {"no duration", [](TProbe& o) { o.Time = 0; }, FK_TimeDate, 0, 0, ""},
      {"level", [](TProbe& o) { o.Pros = 505.0 / 864000; }, FK_Pros1000, 0, 0, "50.5%"},
      {"no date", [](TProbe& o) { o.Date = 0; }, FK_Date, 0, 0, ""},
      {"color", none, FK_Color, 0, 0, ""},
      {"guid", [](TProbe& o) { o.Guid = TGuid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}}; }, FK_Guid, 0,
       0, "12345678-9ABC-DEF0-0102-030405060708"},
      {"name", none, FK_Text, 0, 0, "third"},
      {"absent integer field", none, FK_Byte, 77, 0, "0"},
      {"absent other field", none, FK_Status, 77, 0, "??"},
      {"caption", none, FK_Special, FieldId_Caption, 0, "third"},
      {"type name", none, FK_Special, FieldId_TypeName, 0, ""},
      {"reference", none, FK_Special, FieldId_ReferenceText, 12, " 12, third"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every setup changes the same probe in turn, so a case that sets nothing sees the values
    // earlier cases left.
    c.setup(*p);
    EXPECT_EQ(p->GetFieldText(c.kind, c.fieldId, 0, c.number), c.text);
  }
}

TEST_F(Fields, ParamTextUsesTheDescriptorsTextFieldAndBitNumber) {
  auto p = MakeOwned<TProbe>();
  p->Word1 = 0x0004;
  TLParamDef defs;
  // Adds a word column on field 1, 50 wide.
  p->AddParamDef(defs, 0, FK_Word, 1, "W", 50);
  // With a bit number set, the text reads that bit: bit 3 of 0x0004 is On and bit 2 is Off; 0
  // reads the whole value.
  defs[0].BitNumber = 3;
  EXPECT_EQ(p->GetParamText(defs[0], TParamsOpt{}), "On");
  defs[0].BitNumber = 2;
  EXPECT_EQ(p->GetParamText(defs[0], TParamsOpt{}), "Off");
  defs[0].BitNumber = 0;
  EXPECT_EQ(p->GetParamText(defs[0], TParamsOpt{}), "4");
}

TEST_F(Fields, IntegerValuesByKind) {
  auto root = MakeOwned<TVornObject>();
  AddChild(*root);
  TProbe* p = AddChild(*root);
  p->Time = 1.2346 * Second;
  p->Color = TColorValue{{1, 2, 3}};
  p->Short = -1;
  // Integers by kind: a time of 1.2346 s rounds to 1235 ms, the color 1, 2, 3 packs as 0x010203, a
  // short keeps its sign, and an absent field gives 0.
  EXPECT_EQ(p->GetFieldInt(FK_Integer, 0), 1);
  EXPECT_EQ(p->GetFieldInt(FK_FieldImage, 0), -1);
  EXPECT_EQ(p->GetFieldInt(FK_TimeDate, 0), 1235);
  EXPECT_EQ(p->GetFieldInt(FK_Color, 0), 0x010203);
  EXPECT_EQ(p->GetFieldInt(FK_ShortInt, 0), -1);
  EXPECT_EQ(p->GetFieldInt(FK_Byte, 99), 0);
  // FieldId_Self gives the object itself; a root's subobject field n gives its child at index n,
  // and null past the last child.
  EXPECT_EQ(p->FieldAddress(FK_Subobject, FieldId_Self), p);
  EXPECT_EQ(root->FieldAddress(FK_Subobject, 1), p);
  EXPECT_EQ(root->FieldAddress(FK_Subobject, 2), nullptr);
  // Float field 0 is the raw duration in days.
  EXPECT_EQ(p->GetFieldFloat(0), p->Time);
}

TEST_F(Fields, IncrementFieldClampsToTheRangeOfItsKind) {
  struct Case {
    const char* name;
    TSFieldKind kind;
    std::int32_t fieldId;
    std::int64_t start;
    std::int32_t delta;
    bool accepted;
    std::int64_t result;
  };
  // Each kind clamps to its own range, and a step that cannot move the value is refused: 250 + 10
  // stops at 255, while 255 + 10 is refused. A smallint stops at -32767, not -32768. A zero delta,
  // a bool and an absent field are refused as well.
  const std::vector<Case> cases = {
      {"byte up to the top", FK_Byte, 0, 250, 10, true, 255},
      {"byte at the top", FK_Byte, 0, 255, 10, false, 255},
      {"byte down to zero", FK_Byte, 0, 5, -10, true, 0},
      {"byte at zero", FK_Byte, 0, 0, -1, false, 0},
      {"word", FK_Word, 1, 65530, 10, true, 65535},
      {"smallint", FK_SmallInt, 0, -32760, -10, true, -32767},
      {"shortint", FK_ShortInt, 0, 120, 10, true, 127},
      {"integer", FK_Integer, 1, 2147483640, 100, true, 2147483647},
      {"longword", FK_LongWord, 0, 4294967290LL, 10, true, 4294967295LL},
      {"zero delta", FK_Byte, 0, 5, 0, false, 5},
      {"not incrementable", FK_Bool, 0, 0, 1, false, 0},
      {"no such field", FK_Byte, 99, 0, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = MakeOwned<TProbe>();
    if (void* address = p->FieldAddress(c.kind, c.fieldId)) {
      // Copies the first 1, 2 or 4 bytes of start into the field, matching the width of its kind.
      std::memcpy(address, &c.start, c.kind == FK_Byte || c.kind == FK_ShortInt || c.kind == FK_Bool ? 1
                                     : c.kind == FK_Word || c.kind == FK_SmallInt                   ? 2
                                                                                                     : 4);
    }
    recorder.Clear();
    EXPECT_EQ(IncrementField(p.get(), true, c.kind, 0, c.delta, c.fieldId), c.accepted);
    EXPECT_EQ(p->GetFieldInt(c.kind, c.fieldId), c.result);
    // An accepted step sends vnDataInc and then vnDataChanged; a refused one sends nothing.
    const auto expected = c.accepted ? std::vector<std::uint32_t>{vnDataInc, vnDataChanged} : std::vector<std::uint32_t>{};
    EXPECT_EQ(recorder.Messages(), expected);
  }
}

TEST_F(Fields, IncrementOfDurationsAndLevelsNeverGoesBelowZero) {
  auto p = MakeOwned<TProbe>();
  EXPECT_FALSE(IncrementField(p.get(), true, FK_TimeDate, 0, -1, 0));
  // A duration step is 100 ms, so 3 steps give 300 ms; -5 from there clamps to 0 and is accepted,
  // while -1 from 0 was refused.
  EXPECT_TRUE(IncrementField(p.get(), true, FK_TimeDate, 0, 3, 0));
  EXPECT_EQ(p->GetFieldInt(FK_TimeDate, 0), 300);
  EXPECT_TRUE(IncrementField(p.get(), true, FK_TimeDate, 0, -5, 0));
  EXPECT_EQ(p->Time, 0);

  // Levels keep the same floor at zero.
  EXPECT_TRUE(IncrementField(p.get(), true, FK_Pros1000, 0, 5, 0));
  EXPECT_EQ(p->GetFieldText(FK_Pros1000, 0), PercentText(5));
  EXPECT_TRUE(IncrementField(p.get(), true, FK_Pros1000, 0, -10, 0));
  EXPECT_EQ(p->GetFieldInt(FK_Pros1000, 0), 0);
  EXPECT_FALSE(IncrementField(p.get(), true, FK_Pros1000, 0, -1, 0));

  // A single steps by 0.1, so 15 steps give 1.5.
  EXPECT_TRUE(IncrementField(p.get(), true, FK_Single, 0, 15, 0));
  EXPECT_FLOAT_EQ(p->Single, 1.5f);
}

TEST_F(Fields, EditFieldRefusesANumberASiblingAlreadyHas) {
  auto root = MakeOwned<TNumberingRoot>();
  TProbe* first = AddChild(*root);
  TProbe* second = AddChild(*root);
  // Only siblings of the same class count for a number clash.
  AddChild<TOtherProbe>(*root);  // another class: its number 1 does not count
  ASSERT_EQ(first->Number, 1);
  ASSERT_EQ(second->Number, 2);
  const std::uint16_t one = 1;
  const std::uint16_t five = 5;
  recorder.Clear();
  // Word field 0 is the number. With validation, the number 1 that first already holds is refused,
  // and no message is sent.
  EXPECT_FALSE(EditField(second, true, FK_Word, 0, 0, &one, 0));
  EXPECT_EQ(second->Number, 2);
  EXPECT_TRUE(recorder.Log.empty());
  EXPECT_TRUE(EditField(second, true, FK_Word, 0, 0, &five, 0));
  EXPECT_EQ(second->Number, 5);
  EXPECT_TRUE(EditField(second, false, FK_Word, 0, 0, &one, 0)) << "without validation the edit goes through";
  EXPECT_EQ(second->Number, 1);
}

TEST_F(Fields, EditFieldRefusesTheSortKeyOfAnOwnerThatDoesNotNumber) {
  auto root = MakeOwned<TVornObject>();
  // TWordIdColl holds the children here; this owner does not number them, so it refuses edits to
  // the sort-key word.
  root->SetSubObjects(Create<TWordIdColl>());
  auto* p = Create<TProbe>();
  p->Number = 4;
  root->AddSub(p, false);
  const std::uint16_t six = 6;
  // Word field 0 is the sort key, so the edit is refused and the number stays 4.
  EXPECT_FALSE(EditField(p, true, FK_Word, 0, 0, &six, 0));
  EXPECT_EQ(p->Number, 4);
  EXPECT_TRUE(EditField(p, true, FK_Word, 1, 0, &six, 1)) << "other words are no sort key";
  EXPECT_EQ(p->Word1, 6);
}

// A root that takes over every change request.
class TTakingOverRoot : public TVornObject {
 public:
  std::vector<std::int32_t> codes;
  // Returning true claims every request as taken over, so the object itself never changes its
  // field.
  bool Request(TVornObject*, std::int32_t code, std::int32_t, const void*, std::int32_t, TSFieldKind,
               std::uint32_t) override {
    codes.push_back(code);
    return true;
  }
};

TEST_F(Fields, ARequestTakenOverElsewhereLeavesTheFieldAlone) {
  TTakingOverRoot root;
  root.EnsureSubObjects();
  auto* p = Create<TProbe>();
  root.AttachSub(p, -1);  // quietly: the root would take over an insertion too
  const std::uint8_t value = 9;
  // Both calls report success because the request was handled, yet the byte stays 0; the root saw
  // the set and then the increment.
  EXPECT_TRUE(EditField(p, true, FK_Byte, 0, 0, &value, 0));
  EXPECT_TRUE(IncrementField(p, true, FK_Byte, 0, 1, 0));
  EXPECT_EQ(p->Byte, 0);
  EXPECT_EQ(root.codes, (std::vector<std::int32_t>{rqSetField, rqIncrementField}));
}

TEST_F(Fields, PlainObjectDescribesOneNameColumn) {
  auto object = MakeOwned<TVornObject>();
  TLParamDef defs;
  // A plain object adds one name column and returns the count 1.
  EXPECT_EQ(object->GetParamDefs(defs, TParamsOpt{}), 1);
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_EQ(defs[0].Caption, "Name");
  EXPECT_EQ(defs[0].Hint, "Name");
  EXPECT_EQ(defs[0].Width, 136);
  EXPECT_EQ(defs[0].Kind, FK_Text);
  EXPECT_EQ(defs[0].FieldId, 0);
  EXPECT_EQ(defs[0].Obj, object.get());
  EXPECT_EQ(defs[0].Alignment, 0);
}

TEST_F(Fields, AddParamDefNextAppendsAfterTheCounter) {
  auto object = MakeOwned<TVornObject>();
  auto other = MakeOwned<TVornObject>();
  TLParamDef defs;
  // The test expects this column 216 wide below, not the 200 passed.
  object->AddParamDef(defs, 0, FK_Text, 0, "Name", 200, 1);
  int counter = 0;
  // AddParamDefNext writes at counter + 1 and advances counter, so two calls fill indexes 1 and 2
  // and leave counter at 2.
  object->AddParamDefNext(defs, counter, FK_Special, 4, "Mac", 120);
  // The extra arguments land as options, status mask, data mask and object, and the field id 2
  // also becomes TextFieldId.
  object->AddParamDefNext(defs, counter, FK_Special, 2, "Ip", 100, 0x8000, 0x3, 0x4, other.get());
  EXPECT_EQ(counter + 1, 3);
  ASSERT_EQ(defs.size(), 3u);
  EXPECT_EQ(defs[0].Width, 216);
  EXPECT_EQ(defs[1].Width, 120);
  EXPECT_EQ(defs[1].Alignment, 2);
  EXPECT_EQ(defs[2].Options, 0x8000u);
  EXPECT_EQ(defs[2].StatusMask, 0x3u);
  EXPECT_EQ(defs[2].DataMask, 0x4u);
  EXPECT_EQ(defs[2].Obj, other.get());
  EXPECT_EQ(defs[2].TextFieldId, 2);
  // Column captions: text field 0 reads Name, word field 0 reads ID, and a byte field gives empty
  // text.
  EXPECT_EQ(object->GetColumnCaption(FK_Text, 0), "Name");
  EXPECT_EQ(object->GetColumnCaption(FK_Word, 0), "ID");
  EXPECT_EQ(object->GetColumnCaption(FK_Byte, 0), "");
}

TEST_F(Fields, CompareFieldOrdersByKind) {
  auto a = MakeOwned<TProbe>();
  auto b = MakeOwned<TProbe>();
  struct Case {
    const char* name;
    std::function<void()> setup;
    TSFieldKind kind;
    int expected;
  };
  // Text compares without case, shorts as signed, words as unsigned, and durations as equal within
  // a millisecond; other kinds always compare equal. The setups run in order on the same a and b.
  const std::vector<Case> cases = {
      {"text ignores case", [&] { a->SetName("abc"); b->SetName("ABD"); }, FK_Text, -1},
      {"equal text", [&] { a->SetName("Abc"); b->SetName("aBC"); }, FK_Text, 0},
      {"signed", [&] { a->Short = -1; b->Short = 1; }, FK_ShortInt, -1},
      {"word", [&] { a->Word1 = 300; b->Word1 = 2; }, FK_Word, 1},
      {"durations within a millisecond", [&] { a->Time = Second; b->Time = Second + 0.5 * Millisecond; },
       FK_TimeDate, 0},
      {"durations apart", [&] { a->Time = Second; b->Time = Second + 2 * Millisecond; }, FK_TimeDate, -1},
      {"other kinds", [] {}, FK_Guid, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    // The word case uses field 1, since word field 0 is the number.
    const std::int32_t fieldId = c.kind == FK_Word ? 1 : 0;
    EXPECT_EQ(a->CompareField(*b, c.kind, fieldId), c.expected);
    // Swapping the operands must negate the result.
    EXPECT_EQ(b->CompareField(*a, c.kind, fieldId), -c.expected);
  }
}

TEST_F(Fields, PickListsStopAtTheFirstEmptyOrQuestionText) {
  const std::vector<std::string> texts = {"a", "b", "?c", "d"};
  auto producer = [&](std::int32_t i) { return i < 4 ? texts[static_cast<std::size_t>(i)] : std::string(); };
  // The list stops before "?c", so a limit of 10 gives 2 items; a limit of 0 still gives 1.
  EXPECT_EQ(ChoiceList(producer, 10).size(), 2u);
  EXPECT_EQ(ChoiceList(producer, 0).size(), 1u);

  auto root = MakeOwned<TVornObject>();
  AddChild(*root, "x");
  AddChild(*root, "y");
  // One item for each child, with its text and the child itself.
  const TChoiceList subs = root->GetFieldItems(FK_Integer, FieldId_SubObjectItems);
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[1].Text, "y");
  EXPECT_EQ(subs[1].Object, root->SubAt(1));
  // Passing true puts a ---- item before the children.
  const TChoiceList withNone = root->SubObjectList(true);
  ASSERT_EQ(withNone.size(), 3u);
  EXPECT_EQ(withNone[0].Text, "----");
  // A kind with no pick list gives an empty list.
  EXPECT_TRUE(root->GetFieldItems(FK_ByteKind, 0).empty());
}

}  // namespace
}  // namespace kyt::test
