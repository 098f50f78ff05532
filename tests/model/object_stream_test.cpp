/*
 * Checks the binary object stream: the exact bytes written for collections, strings and integers,
 * and the round trip of those bytes through TSReader. It also covers the registry that maps type
 * ids to classes, Clone on collections, and how reading reacts to truncated, corrupted and deeply
 * nested input. Expected streams are either built by hand with Int32, Cat, CollectionHeader,
 * ObjectWithSubs, Nested and NestedObjects, or written from a real tree by ValidTreeStream.
 * Integers are four little-endian bytes unless a test says otherwise, and a type id of 0 stands
 * for no object.
 */
#include "model/object_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../kyt/hex_diff.h"
#include "model/class_registry.h"
#include "model/collections.h"
#include "model/errors.h"
#include "model_test_support.h"

namespace kyt::test {
namespace {

class ObjectStream : public ModelTest {};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

TEST_F(ObjectStream, CollectionWithOneRootObjectHasTheDocumentedBytes) {
  // Constructed with Limit 16 and Delta 16. One insert does not reach the limit, so the header
  // shows Count 1 against Limit 16.
  auto collection = MakeOwned<TSCollection>(16, 16);
  collection->Insert(Create<TSobject>());
  const auto expected = Bytes({0x02, 0, 0, 0,     // type id 2
                               0x01, 0, 0, 0,     // Count
                               0x10, 0, 0, 0,     // Limit
                               0x10, 0, 0, 0,     // Delta
                               0x01, 0, 0, 0});   // the item: type id 1, no data
  EXPECT_TRUE(BytesEqual(expected, Written(collection.get())));
}

TEST_F(ObjectStream, SortedCollectionsAppendTheirDuplicatesByte) {
  auto sorted = MakeOwned<TTempSortedCollection>(0, 8);
  sorted->SetDuplicates(true);
  // Type id 5, Count 0, Limit 0, Delta 8, then a single byte 1 for the Duplicates flag set above.
  // An empty collection writes no items.
  const auto expected = Bytes({0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0x01});
  EXPECT_TRUE(BytesEqual(expected, Written(sorted.get())));
}

TEST_F(ObjectStream, NoneIsFourZeroBytesBothWays) {
  EXPECT_EQ(Written(nullptr), Bytes({0, 0, 0, 0}));
  const auto zeros = Bytes({0, 0, 0, 0});
  TSReader reader(zeros);
  EXPECT_EQ(reader.Get(), nullptr);
  // Reading the null id consumes exactly the four id bytes.
  EXPECT_EQ(reader.Position(), 4u);
}

TEST_F(ObjectStream, LongStringEncodingsRoundTrip) {
  struct Case {
    std::string text;
    std::vector<std::uint8_t> head;  // the first bytes written
  };
  // An empty string is the single byte 0. Any other string starts with a two-byte length, high
  // byte first, with the top bit of the first byte set. So 300 = 0x012C becomes 0x81 0x2C, and
  // 0x7FFF becomes 0xFF 0xFF.
  const std::vector<Case> cases = {
      {"", {0x00}},
      {"ab", {0x80, 0x02, 'a', 'b'}},
      {Repeat('x', 300), {0x81, 0x2C, 'x'}},
      {Repeat('y', 0x7FFF), {0xFF, 0xFF, 'y'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    TSWriter writer;
    writer.WriteStr(c.text);
    const auto bytes = writer.TakeBytes();
    // A non-empty string therefore costs its length plus two bytes, and an empty one costs one
    // byte.
    EXPECT_EQ(bytes.size(), c.text.empty() ? 1 : c.text.size() + 2);
    ASSERT_GE(bytes.size(), c.head.size());
    EXPECT_TRUE(BytesEqual(c.head, std::span(bytes).first(c.head.size())));
    TSReader reader(bytes);
    EXPECT_EQ(reader.ReadStr(), c.text);
    EXPECT_EQ(reader.Remaining(), 0u);
  }
}

TEST_F(ObjectStream, OverlongStringsAreRefusedInBothForms) {
  // 0x8000 is one more than 0x7FFF, the largest length left once the top bit marks the form.
  const std::string tooLong = Repeat('z', 0x8000);
  TSWriter writer;
  try {
    writer.WriteStr(tooLong);
    FAIL() << "an overlong string was written";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Assertion failure");
  }
  // The old form writes any length, but its reader refuses more than 32767 bytes.
  TSWriter oldWriter(1);
  oldWriter.WriteStr(tooLong);
  const auto bytes = oldWriter.TakeBytes();
  // The old form starts with a four-byte little-endian length, so 0x8000 appears as 0x00 0x80 0x00
  // 0x00.
  EXPECT_TRUE(BytesEqual(Bytes({0x00, 0x80, 0x00, 0x00}), std::span(bytes).first(4)));
  TSReader reader(bytes, 1);
  EXPECT_THROW(reader.ReadStr(), EAssertionFailed);
}

TEST_F(ObjectStream, ShortStringsAreCutTo255Characters) {
  TSWriter writer;
  writer.WriteShortStr(Repeat('s', 300));
  const auto bytes = writer.TakeBytes();
  // One length byte of 255 plus 255 characters. The 45 characters beyond that are dropped without
  // an error.
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes[0], 255);
  TSReader reader(bytes);
  EXPECT_EQ(reader.ReadShortStr(), Repeat('s', 255));
}

TEST_F(ObjectStream, WordBigEndianPutsTheHighByteFirst) {
  TSWriter writer;
  writer.WriteWordBE(0x1234);
  writer.WriteValue<std::int32_t>(-2);
  // Only WriteWordBE puts the high byte first. WriteValue stays little-endian, so -2 comes out as
  // its two's complement FE FF FF FF.
  EXPECT_EQ(writer.Bytes(), Bytes({0x12, 0x34, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ObjectStream, RegistryKeepsTheFirstRegistrationAndNamesUnknownIds) {
  // Id 101 already belongs to TVornObject, so this later registration is ignored and the id keeps
  // its first class.
  RegisterType<TProbe>(101);  // a second registration of an id already taken
  ASSERT_NE(ClassOfType(101), nullptr);
  EXPECT_EQ(ClassOfType(101)->RegClass, std::type_index(typeid(TVornObject)));
  EXPECT_EQ(TypeOfClass(typeid(TProbe)), ProbeTypeId);
  EXPECT_EQ(TypeOfClass(typeid(TUnregisteredThing)), 0) << "a subclass does not inherit its base's id";
  EXPECT_EQ(TypeName(8999), "??");
  EXPECT_EQ(TypeName(101), "");
  EXPECT_EQ(TypeName(NamedClassTypeId), NamedClassName);
  EXPECT_EQ(ClassOfType(8999), nullptr);
}

TEST_F(ObjectStream, WritingAnUnregisteredClassFailsAndKeepsWhatWasWritten) {
  auto collection = MakeOwned<TSCollection>(4, 4);
  collection->Insert(Create<TUnregisteredThing>());
  TSWriter writer;
  try {
    writer.Put(collection.get());
    FAIL() << "an unregistered class was written";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "TUnregisteredThing not registered");
  }
  // These 16 bytes are the collection's id, Count, Limit and Delta. They were written before the
  // unregistered item was reached and stay in the writer after the throw.
  EXPECT_EQ(writer.Size(), 16u) << "the enclosing collection's header stays";
  EXPECT_THROW(collection->At(0)->Clone(), EAssertionFailed);
}

TEST_F(ObjectStream, UnregisteredTypeIdReadsAsNoneRightAfterTheId) {
  // The reader stops right after the id, so the two bytes that follow are left unread.
  const auto bytes = Bytes({0x27, 0x23, 0, 0, 0xAA, 0xBB});  // 8999, then data that is not skipped
  TSReader reader(bytes);
  EXPECT_EQ(reader.Get(), nullptr);
  EXPECT_EQ(reader.Position(), 4u);
}

TEST_F(ObjectStream, CloneOfACollectionCopiesItemsLimitAndDelta) {
  auto original = MakeOwned<TSCollection>(7, 3);
  auto* probe = Create<TProbe>();
  probe->SetName("p");
  probe->Number = 12;
  original->Insert(probe);
  original->Insert(Create<TSobject>());
  original->Insert(Create<TVornObject>());
  // A null entry is stored on purpose, so the clone must keep a slot for it.
  original->Insert(nullptr);

  auto copy = original->Clone();
  auto* clone = dynamic_cast<TSCollection*>(copy.get());
  ASSERT_NE(clone, nullptr);
  // The clone's dynamic type is exactly TSCollection, not some other subclass.
  EXPECT_EQ(typeid(*clone), typeid(TSCollection));
  EXPECT_EQ(clone->Limit(), 7);
  EXPECT_EQ(clone->Delta(), 3);
  ASSERT_EQ(clone->Count(), 4);
  // Only the first three entries are objects. Each must be a new instance of the same type.
  for (std::int32_t i = 0; i < 3; ++i) {
    EXPECT_NE(clone->At(i), original->At(i));
    EXPECT_EQ(typeid(*clone->At(i)), typeid(*original->At(i)));
  }
  EXPECT_EQ(clone->At(3), nullptr) << "a null item comes back as a null entry";
  auto* probeCopy = static_cast<TProbe*>(clone->At(0));
  EXPECT_EQ(probeCopy->NameOrEmpty(), "p");
  EXPECT_EQ(probeCopy->Number, 12);
  // The clone writes the same bytes as the original, so nothing that is streamed was lost.
  EXPECT_EQ(Written(clone), Written(original.get()));
}

TEST_F(ObjectStream, LoadedSortedCollectionKeepsStreamOrderAndDropsAppendEqual) {
  auto original = MakeOwned<TTempSortedCollection>(4, 4);
  original->SetDuplicates(true);
  original->SetAppendEqual(true);
  original->Insert(Create<TSobject>());
  auto copy = original->Clone();
  auto* clone = dynamic_cast<TTempSortedCollection*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->Duplicates());
  // Duplicates comes back through loading but AppendEqual does not, while the loaded collection
  // still reports itself as sorted.
  EXPECT_FALSE(clone->AppendEqual());
  EXPECT_TRUE(clone->Sorted());
  EXPECT_EQ(clone->Count(), 1);
}

TEST_F(ObjectStream, SixteenBitHeaderRoundTripsAndRaisesLimitToCount) {
  TSCollection original(2, 5);
  original.Insert(Create<TSobject>());
  original.Insert(Create<TSobject>());
  TSWriter writer;
  original.Store16(writer);
  // Store16 writes Count 2, Limit 2 and Delta 5 as 16-bit values each, then the two items as full
  // four-byte ids of 1.
  EXPECT_TRUE(BytesEqual(Bytes({2, 0, 2, 0, 5, 0, 1, 0, 0, 0, 1, 0, 0, 0}), writer.Bytes()));

  auto header = Bytes({2, 0, 1, 0, 5, 0, 1, 0, 0, 0, 1, 0, 0, 0});  // Limit 1 below Count 2
  TSReader reader(header);
  TSCollection loaded;
  loaded.Load16(reader);
  EXPECT_EQ(loaded.Count(), 2);
  // The stored Limit of 1 is below Count 2, so loading raises Limit to 2.
  EXPECT_EQ(loaded.Limit(), 2);
  EXPECT_EQ(loaded.Delta(), 5);
}

TEST_F(ObjectStream, WriterSeekOverwritesInPlace) {
  TSWriter writer;
  writer.WriteValue<std::uint32_t>(0);
  writer.WriteValue<std::uint8_t>(7);
  // Writing after a seek back overwrites bytes instead of inserting them. The position ends at 4,
  // not at the end, and the stream keeps its five bytes.
  writer.Seek(0);
  writer.WriteValue<std::uint32_t>(5);
  EXPECT_EQ(writer.Position(), 4u);
  EXPECT_EQ(writer.Bytes(), Bytes({5, 0, 0, 0, 7}));
  const auto bytes = writer.Bytes();
  TSReader reader(bytes);
  // The stream holds five bytes, so a seek to 6 lies past its end.
  EXPECT_THROW(reader.Seek(6), EStreamError);
}

// ---- bad input ----

// A valid stream with several object records: a root with a sorted sub-object collection, a
// numbered child with its own collection and grandchild, and an unnamed child.
std::vector<std::uint8_t> ValidTreeStream() {
  auto root = MakeOwned<TVornObject>();
  root->SetName("root");
  // The root's sub-objects live in a TWordIdColl, so the stream contains that sorted collection's
  // record as well.
  root->SetSubObjects(Create<TWordIdColl>(4, 4));
  auto* a = Create<TProbe>();
  a->Number = 2;
  a->SetName("a");
  root->AddSub(a, false);
  auto* b = Create<TProbe>();
  // b gets a lower number than a and no name, so the stream also holds an unnamed object record.
  b->Number = 1;
  root->AddSub(b, false);
  // AddChild gives a its own sub-object collection holding the grandchild a1.
  AddChild(*a, "a1");
  return Written(root.get());
}

// Walks a loaded tree the way a browser would, so a tree that loads but is inconsistent shows.
void Exercise(TSobject* object) {
  // Objects that are not TVornObject are not walked.
  auto* root = dynamic_cast<TVornObject*>(object);
  if (!root) return;
  // For every object in the tree, its owner index, a text read of field 0, its name and a clone
  // are requested and discarded. Only whether these calls complete matters.
  root->ForEachInTree(
      [](TVornObject* o) {
        (void)o->IndexInOwner();
        (void)o->GetFieldText(FK_Integer, 0);
        (void)o->GetName();
        (void)o->Clone();
        return false;
      },
      itAll);
}

TEST_F(ObjectStream, EveryTruncationOfAValidStreamFailsCleanly) {
  const auto full = ValidTreeStream();
  {
    TSReader reader(full);
    auto object = reader.Get();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(reader.Remaining(), 0u);
    // The full stream loads, uses every byte and survives the walk, so every shorter cut below
    // comes from a stream that is valid as a whole.
    Exercise(object.get());
  }
  // Every prefix, from empty up to one byte short, must end in EStreamError rather than return a
  // partial tree.
  for (std::size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    TSReader reader(cut);
    EXPECT_THROW(reader.Get(), EStreamError);
  }
}

// Every single-byte corruption either loads a usable tree or raises one of the model's exceptions.
TEST_F(ObjectStream, SingleByteCorruptionsNeverCrash) {
  const auto full = ValidTreeStream();
  for (std::size_t offset = 0; offset < full.size(); ++offset) {
    // 0x7F and 0x80 sit on either side of the high bit, which for string lengths selects the
    // two-byte form. 0x00 and 0xFF are the extremes.
    for (std::uint8_t value : {0x00, 0x01, 0x04, 0x7F, 0x80, 0xFF}) {
      SCOPED_TRACE(::testing::Message() << "offset " << offset << " value " << int(value));
      auto bytes = full;
      bytes[offset] = value;
      TSReader reader(bytes);
      // An exception derived from EVornException is accepted. Any other exception escapes the loop
      // and fails the test.
      try {
        Exercise(reader.Get().get());
      } catch (const EVornException&) {
      }
    }
  }
}

std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::uint8_t> Int32(std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  // Writes four little-endian bytes of the two's complement value, so -1 becomes FF FF FF FF.
  return Bytes({int(u & 0xFF), int(u >> 8 & 0xFF), int(u >> 16 & 0xFF), int(u >> 24)});
}

// A collection header: type id, Count, Limit, Delta.
std::vector<std::uint8_t> CollectionHeader(std::int32_t typeId, std::int32_t count, std::int32_t limit,
                                           std::int32_t delta) {
  return Cat({Int32(typeId), Int32(count), Int32(limit), Int32(delta)});
}

// A TVornObject named "ab" whose sub-object record follows.
std::vector<std::uint8_t> ObjectWithSubs(const std::vector<std::uint8_t>& subRecord) {
  // Id 101 is TVornObject's. The name "ab" follows in the new string form, and then whatever
  // record is given as its sub-objects.
  return Cat({Int32(101), Bytes({0x80, 0x02, 'a', 'b'}), subRecord});
}

// Chains depth collection headers that each claim one item, so each header's item is the next
// header, and innermost ends the chain. 100000 levels make a stream of 1,600,000 bytes.
std::vector<std::uint8_t> Nested(int depth, const std::vector<std::uint8_t>& innermost) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < depth; ++i) {
    const auto header = CollectionHeader(2, 1, 1, 1);
    bytes.insert(bytes.end(), header.begin(), header.end());
  }
  bytes.insert(bytes.end(), innermost.begin(), innermost.end());
  return bytes;
}

// Each level is an object with an empty name whose sub-object collection holds the next level: 4 +
// 1 + 16 = 21 bytes. The leaf has no sub-objects (id 0) and takes 9 bytes.
std::vector<std::uint8_t> NestedObjects(int depth) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < depth; ++i) {
    const auto one = Cat({Int32(101), Bytes({0}), CollectionHeader(2, 1, 1, 1)});
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  const auto leaf = Cat({Int32(101), Bytes({0}), Int32(0)});
  bytes.insert(bytes.end(), leaf.begin(), leaf.end());
  return bytes;
}

enum class Expect { StreamError, Assertion };

TEST_F(ObjectStream, CorruptedStreamsEndInAClearException) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Expect expect;
    const char* message;  // the start of the message, where it is fixed
  };
  // Counts, limits and deltas that are negative or larger than the stream could back must end as
  // stream errors. A missing or unregistered sub-object instead fails an assertion whose message
  // starts "Subobject=NIL in ".
  const std::vector<Case> cases = {
      {"huge count", CollectionHeader(2, 0x7FFFFFFF, 16, 16), Expect::StreamError, nullptr},
      {"negative count", CollectionHeader(2, -1, 16, 16), Expect::StreamError, nullptr},
      {"huge limit", CollectionHeader(2, 0, 0x7FFFFFFF, 16), Expect::StreamError, nullptr},
      {"negative limit", CollectionHeader(2, 0, -5, 16), Expect::StreamError, nullptr},
      {"huge delta", CollectionHeader(2, 0, 0, 0x7FFFFFFF), Expect::StreamError, nullptr},
      {"count beyond the items", Cat({CollectionHeader(2, 3, 3, 3), Int32(0), Int32(0)}), Expect::StreamError,
       nullptr},
      {"string longer than the stream", Cat({Int32(101), Bytes({0x80, 0x09, 'a'})}), Expect::StreamError, nullptr},
      {"sub-object record not a collection", ObjectWithSubs(Cat({Int32(101), Bytes({0}), Int32(0)})),
       Expect::StreamError, nullptr},
      {"sub-object that is no configuration object", ObjectWithSubs(Cat({CollectionHeader(2, 1, 1, 1), Int32(1)})),
       Expect::StreamError, nullptr},
      {"nested collection as sub-object",
       ObjectWithSubs(Cat({CollectionHeader(2, 1, 1, 1), CollectionHeader(2, 0, 0, 0)})), Expect::StreamError,
       nullptr},
      {"nil sub-object", ObjectWithSubs(Cat({CollectionHeader(2, 1, 1, 1), Int32(0)})), Expect::Assertion,
       "Subobject=NIL in "},
      {"unregistered sub-object", ObjectWithSubs(Cat({CollectionHeader(2, 1, 1, 1), Int32(8999)})),
       Expect::Assertion, "Subobject=NIL in "},
      {"deeply nested collections", Nested(100000, Int32(0)), Expect::StreamError, nullptr},
      {"deeply nested objects", NestedObjects(100000), Expect::StreamError, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSReader reader(c.bytes);
    // A case that loads without throwing is a failure. Which exception family was raised is then
    // compared with expect.
    try {
      auto object = reader.Get();
      ADD_FAILURE() << "loaded without an error";
    } catch (const EStreamError& e) {
      EXPECT_EQ(c.expect, Expect::StreamError) << e.what();
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(c.expect, Expect::Assertion) << e.what();
      if (c.message) {
        // rfind with start position 0 finds the prefix only at the very beginning, so this checks
        // how the message starts.
        EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
      }
    }
  }
}

TEST_F(ObjectStream, ModeratelyNestedTreesStillLoad) {
  // 50 levels at 21 bytes plus the 9-byte leaf make 1059 bytes. Whatever stops 100000 levels must
  // not stop these.
  const auto bytes = NestedObjects(50);
  TSReader reader(bytes);
  auto object = reader.Get();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(reader.Remaining(), 0u);
}

}  // namespace
}  // namespace kyt::test
