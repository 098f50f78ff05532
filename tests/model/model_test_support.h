#pragma once
// Small classes and helpers shared by the object-model tests: a probe object with one field of
// most kinds, a root that numbers its sub-objects, and a recorder for announcements.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/announce.h"
#include "model/class_registry.h"
#include "model/field_kind.h"
#include "model/object_stream.h"
#include "model/register_model.h"
#include "model/vorn_object.h"

namespace kyt::test {

// Test type ids start at 9000, away from the system's own.
inline constexpr std::int32_t ProbeTypeId = 9001;
inline constexpr std::int32_t NumberingRootTypeId = 9002;
inline constexpr std::int32_t OtherProbeTypeId = 9003;
inline constexpr std::int32_t NamedClassTypeId = 9004;
inline constexpr char NamedClassName[] = "Named Test Class";

// An object with one field of most kinds; (FK_Word, 0) is its number. The number and the byte are
// streamed, so copies can be told apart from fresh objects.
class TProbe : public TVornObject {
 public:
  std::uint16_t Number = 0;
  std::uint16_t Word1 = 0;
  std::uint8_t Byte = 0;
  std::uint8_t Bool = 0;
  std::int8_t Short = 0;
  std::int16_t Small = 0;
  std::int32_t Int = 0;
  std::uint32_t Long = 0;
  std::int64_t Int64 = 0;
  float Single = 0;
  double Time = 0;
  double Date = 0;
  double Pros = 0;
  std::uint8_t ByteBits = 0;
  std::uint16_t WordBits = 0;
  std::uint32_t LongBits = 0;
  std::string Text1;
  TColorValue Color;
  TGuid Guid;
  std::uint8_t Calculated[8] = {};

  // Called from the destructor, so tests can see when and in which state the object goes.
  std::function<void(TProbe&)> OnDestroy;
  ~TProbe() override {
    if (OnDestroy) OnDestroy(*this);
  }

  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override {
    if (fieldId == 0) {
      switch (kind) {
        case FK_Word: return &Number;
        case FK_Byte: return &Byte;
        case FK_Bool: return &Bool;
        case FK_ShortInt: return &Short;
        case FK_SmallInt: return &Small;
        case FK_LongWord: return &Long;
        case FK_Int64: return &Int64;
        case FK_Single: return &Single;
        case FK_TimeDate: return &Time;
        case FK_Date: return &Date;
        case FK_Pros1000: return &Pros;
        case FK_ByteBits: return &ByteBits;
        case FK_WordBits: return &WordBits;
        case Fk_LongBits: return &LongBits;
        case FK_Color: return &Color;
        case FK_Guid: return &Guid;
        case FK_Calculated: return Calculated;
        default: break;
      }
    }
    if (fieldId == 1) {
      if (kind == FK_Word) return &Word1;
      if (kind == FK_Integer) return &Int;
      if (kind == FK_Text) return &Text1;
    }
    return TVornObject::FieldAddress(kind, fieldId);
  }

  void StoreFields(TSWriter& writer) override {
    TVornObject::StoreFields(writer);
    writer.WriteValue<std::uint16_t>(Number);
    writer.WriteValue<std::uint8_t>(Byte);
  }
  void LoadFields(TSReader& reader) override {
    TVornObject::LoadFields(reader);
    Number = reader.ReadValue<std::uint16_t>();
    Byte = reader.ReadValue<std::uint8_t>();
  }
};

// A second probe class: same fields, its own type id.
class TOtherProbe : public TProbe {};

// A root that numbers its sub-objects (CanDo (1) is positive).
class TNumberingRoot : public TVornObject {
 public:
  std::int32_t CanDo(std::int32_t operation, TVornObject* object, std::int32_t a, std::int32_t depth) override {
    return operation == cdNumberSubs ? 1 : TVornObject::CanDo(operation, object, a, depth);
  }
};

class TNamedClass : public TVornObject {};

// Never registered.
class TUnregisteredThing : public TVornObject {};

inline void RegisterTestTypes() {
  RegisterModelTypes();
  RegisterType<TProbe>(ProbeTypeId);
  RegisterType<TNumberingRoot>(NumberingRootTypeId);
  RegisterType<TOtherProbe>(OtherProbeTypeId);
  RegisterType<TNamedClass>(NamedClassTypeId, NamedClassName);
}

struct Announcement {
  std::uint32_t Message;
  TVornObject* Object;
  std::intptr_t Extra;
};

// Installs an announce hook for its lifetime and keeps what it is told.
class AnnounceRecorder {
 public:
  AnnounceRecorder() {
    SetAnnounceHook([this](std::uint32_t message, TVornObject* object, std::intptr_t extra) {
      if (message == vnObjectGone) return;  // lifetime bookkeeping, not a change of the model
      Log.push_back({message, object, extra});
      if (OnAnnounce) OnAnnounce(Log.back());
    });
  }
  ~AnnounceRecorder() { SetAnnounceHook({}); }
  AnnounceRecorder(const AnnounceRecorder&) = delete;
  AnnounceRecorder& operator=(const AnnounceRecorder&) = delete;

  std::size_t Count(std::uint32_t message) const {
    std::size_t n = 0;
    for (const auto& a : Log) n += a.Message == message ? 1 : 0;
    return n;
  }
  std::vector<std::uint32_t> Messages() const {
    std::vector<std::uint32_t> messages;
    for (const auto& a : Log) messages.push_back(a.Message);
    return messages;
  }
  void Clear() { Log.clear(); }

  std::vector<Announcement> Log;
  std::function<void(const Announcement&)> OnAnnounce;
};

// Base fixture: the model's and the tests' classes are registered, and announcements are recorded.
class ModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestTypes(); }
  AnnounceRecorder recorder;
};

// Adds a new object of class T under owner at the end, quietly, and returns it.
template <class T = TProbe>
T* AddChild(TVornObject& owner, const std::string& name = {}) {
  owner.EnsureSubObjects();
  T* child = Create<T>();
  child->SetName(name);
  owner.InsertSubAt(child, owner.SubCount(), false);
  return child;
}

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

inline std::vector<std::uint8_t> Written(TSobject* object, bool withIds = false) {
  TSWriter writer;
  writer.SetWithIds(withIds);
  writer.Put(object);
  return writer.TakeBytes();
}

// Reads the one object a stream holds, expecting a T that takes up every byte; null when it is no T.
template <class T>
Owned<T> ReadAs(const std::vector<std::uint8_t>& bytes, bool withIds = false) {
  TSReader reader(bytes);
  reader.SetWithIds(withIds);
  Owned<TSobject> object = reader.Get();
  EXPECT_EQ(reader.Remaining(), 0u);
  auto* typed = dynamic_cast<T*>(object.get());
  EXPECT_NE(typed, nullptr);
  object.release();
  return Owned<T>(typed);
}

}  // namespace kyt::test
