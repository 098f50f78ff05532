/*
 * Tests for TRealTime, an object that keeps a status word and a pending-data word and reports
 * their changes to the installed status sink. RecordingSink installs itself for each test and
 * stores every status ('S'), data ('D') and gone ('G') report, so whole report sequences can be
 * compared. Each change also sets ofRealtimeDirty on the object and ofChildRealtime on every
 * ancestor. ServiceRealtime later walks the tree, writes one record for each dirty object that has
 * changes, and clears the flags. Stream round trips and Assign check that both words survive
 * copying.
 */
#include "model/real_time.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/status_sink.h"
#include "model_test_support.h"

namespace kyt::test {
namespace {

// Defaulted equality lets whole vectors of reports be compared with EXPECT_EQ, so the order and
// number of reports are checked as well as their contents.
struct SinkReport {
  char Kind;  // 'S' status, 'D' data, 'G' gone
  TVornObject* Object;
  std::uint32_t Bits;
  bool operator==(const SinkReport&) const = default;
};

// Installs itself as the status sink for its lifetime and keeps every report.
class RecordingSink : public TStatusSink {
 public:
  RecordingSink() { SetStatusSink(this); }
  // Uninstalling on destruction keeps the sink from being called after its report vector is gone.
  ~RecordingSink() override { SetStatusSink(nullptr); }
  void StatusBitsChanged(TVornObject* object, std::uint32_t bits) override { Reports.push_back({'S', object, bits}); }
  void DataBitsChanged(TVornObject* object, std::uint32_t bits) override { Reports.push_back({'D', object, bits}); }
  void ObjectGone(TVornObject* object) override { Reports.push_back({'G', object, 0}); }
  std::vector<SinkReport> Reports;
};

class RealTimeTest : public ModelTest {
 protected:
  // Declared before object, so it is built first and destroyed last; the object's gone report at
  // teardown still reaches a live sink.
  RecordingSink sink;
  Owned<TRealTime> object = MakeOwned<TRealTime>();
};

TEST_F(RealTimeTest, IsRegisteredAsType103) {
  EXPECT_EQ(object->TypeId(), 103);
  EXPECT_EQ(object->StatusObject(), object.get());
}

// Each row: starting word, the call, the word afterwards and the one report expected (0: none).
struct StatusCase {
  const char* name;
  std::uint32_t start;
  std::function<void(TRealTime&)> change;
  // The status word expected after the call; reported is both the expected ChangedStatus and the
  // bits of the single 'S' report.
  std::uint32_t word;
  std::uint32_t reported;
};

TEST_F(RealTimeTest, StatusChangesReportOnlyBitsThatReallyChange) {
  const std::vector<StatusCase> cases = {
      {"set reports new bits only", 0x1, [](TRealTime& o) { o.SetStatusBits(0x5, true); }, 0x5, 0x4},
      {"clear reports bits that were set", 0x6, [](TRealTime& o) { o.SetStatusBits(0x3, false); }, 0x4, 0x2},
      {"setting set bits reports nothing", 0x3, [](TRealTime& o) { o.SetStatusBits(0x1, true); }, 0x3, 0},
      {"single bit by number", 0x0, [](TRealTime& o) { o.SetStatusBit(31, true); }, 0x80000000, 0x80000000},
      {"bit number out of range is ignored", 0x0, [](TRealTime& o) { o.SetStatusBit(32, true); }, 0x0, 0},
      {"status field id 1 sets the mask", 0x0,
       [](TRealTime& o) { const std::uint32_t m = 0x8; o.SetField(FK_Status, 1, false, &m); }, 0x8, 0x8},
      {"status field id 0 clears the mask", 0xC,
       [](TRealTime& o) { const std::uint32_t m = 0x8; o.SetField(FK_Status, 0, false, &m); }, 0x4, 0x8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each row keeps one row's words and changed bits out of the next.
    Owned<TRealTime> o = MakeOwned<TRealTime>();
    o->SetStatusBits(c.start, true);
    // Resets the changed mask after the setup, so ChangedStatus afterwards shows only what the
    // row's call changed.
    o->ClearChangedStatus(~0u);
    // Drops the reports from the setup, so the comparison below sees only the row's call.
    sink.Reports.clear();
    c.change(*o);
    EXPECT_EQ(o->StatusWord(), c.word);
    EXPECT_EQ(o->ChangedStatus(), c.reported);
    if (c.reported == 0) {
      EXPECT_TRUE(sink.Reports.empty());
    } else {
      EXPECT_EQ(sink.Reports, (std::vector<SinkReport>{{'S', o.get(), c.reported}}));
    }
  }
}

TEST_F(RealTimeTest, SetStatusWordReportsClearedAndSetBitsButNotKeptOnes) {
  object->SetStatusBits(0x3, true);
  sink.Reports.clear();
  object->SetStatusWord(0x6);
  EXPECT_EQ(object->StatusWord(), 0x6u);
  // Going from 0x3 to 0x6 sets 0x4 and clears 0x1; the kept bit 0x2 is not reported, and the set
  // bits are reported before the cleared ones.
  EXPECT_EQ(sink.Reports, (std::vector<SinkReport>{{'S', object.get(), 0x4}, {'S', object.get(), 0x1}}));
  EXPECT_EQ(object->ReloadDepth(), 0);
}

TEST_F(RealTimeTest, StatusFieldAnnouncesNothingItself) {
  const std::uint32_t mask = 0x8;
  object->SetField(FK_Status, 1, true, &mask);
  // Even with the true argument, the status field sends nothing to the announcement recorder; its
  // changes go only to the sink.
  EXPECT_TRUE(recorder.Log.empty());
}

TEST_F(RealTimeTest, ChangesMarkTheObjectDirtyAndEveryAncestor) {
  TVornObject root;
  root.EnsureSubObjects();
  TVornObject* middle = AddChild<TVornObject>(root);
  middle->EnsureSubObjects();
  auto* leaf = AddChild<TRealTime>(*middle);

  // One status change on the leaf must mark the leaf itself and both of its ancestors.
  leaf->SetStatusBits(0x1, true);
  EXPECT_TRUE(leaf->HasFlag(ofRealtimeDirty));
  EXPECT_TRUE(middle->HasFlag(ofChildRealtime));
  EXPECT_TRUE(root.HasFlag(ofChildRealtime));
}

TEST_F(RealTimeTest, MarkRealtimeDirtyAnnouncesAndRaisesAllData) {
  TVornObject root;
  root.EnsureSubObjects();
  auto* child = AddChild<TRealTime>(root);
  recorder.Clear();
  child->MarkRealtimeDirty();
  EXPECT_EQ(recorder.Messages(), (std::vector<std::uint32_t>{vnStatusChanged}));
  EXPECT_TRUE(child->HasPendingData(AllDataChanged));
  EXPECT_TRUE(root.HasFlag(ofChildRealtime));
  // Checks only the last report: marking dirty ends with a data report carrying AllDataChanged.
  EXPECT_EQ(sink.Reports.back(), (SinkReport{'D', child, AllDataChanged}));
}

TEST_F(RealTimeTest, RaiseDataAccumulatesAndReportsTheRaisedBits) {
  object->RaiseData(0x1);
  object->RaiseData(0x4);
  EXPECT_EQ(object->PendingData(), 0x5u);
  // Each RaiseData call reports just the bits it raised, while PendingData holds their union 0x5.
  EXPECT_EQ(sink.Reports, (std::vector<SinkReport>{{'D', object.get(), 0x1}, {'D', object.get(), 0x4}}));
  object->ClearPendingData(0x1);
  EXPECT_FALSE(object->HasPendingData(0x1));
  // HasPendingData(0x5) is still true with only 0x4 pending, so it is true when any of the asked
  // bits is pending.
  EXPECT_TRUE(object->HasPendingData(0x5));
}

TEST_F(RealTimeTest, ReannounceReportsDataFirstAndSkipsZeroWords) {
  object->Reannounce(0x2, 0x10);
  object->Reannounce(0, 0x20);
  object->Reannounce(0x40, 0);
  // In each call the data report comes before the status report, and a zero word gives no report
  // at all.
  EXPECT_EQ(sink.Reports, (std::vector<SinkReport>{{'D', object.get(), 0x10},
                                                   {'S', object.get(), 0x2},
                                                   {'D', object.get(), 0x20},
                                                   {'S', object.get(), 0x40}}));
  // Reannounce only reports; it leaves the stored status word and pending data untouched.
  EXPECT_EQ(object->StatusWord(), 0u);
  EXPECT_EQ(object->PendingData(), 0u);
}

TEST_F(RealTimeTest, DestructionTellsTheSinkFirst) {
  // The address is kept before reset so the gone report can be matched after the object is
  // destroyed.
  TRealTime* raw = object.get();
  object.reset();
  ASSERT_FALSE(sink.Reports.empty());
  // Checks the last report, so the gone report must come after anything the destructor reports
  // earlier.
  EXPECT_EQ(sink.Reports.back(), (SinkReport{'G', raw, 0}));
}

TEST_F(RealTimeTest, WithoutASinkChangesStillApply) {
  // With no sink installed, changes still update both words and must not fail.
  SetStatusSink(nullptr);
  object->SetStatusBits(0x2, true);
  object->RaiseData(0x1);
  EXPECT_EQ(object->StatusWord(), 0x2u);
  EXPECT_EQ(object->PendingData(), 0x1u);
  // Reinstalls the sink so the object's gone report at fixture teardown reaches it.
  SetStatusSink(&sink);
}

// A stream round trip in both modes gives back the status word and pending data, and the real-time
// data is in the stream exactly once: name "ab", then the two words (plain mode) or the id, name
// and words (id mode), then no sub-objects.
TEST_F(RealTimeTest, StreamsRoundTripInPlainAndIdMode) {
  object->SetName("ab");
  object->SetStatusWord(0x12345678);
  object->RaiseData(0x80000001);
  object->SetUniqueId(7);

  for (const bool withIds : {false, true}) {
    SCOPED_TRACE(withIds ? "id mode" : "plain mode");
    TSWriter writer;
    writer.SetWithIds(withIds);
    writer.Put(object.get());
    const std::vector<std::uint8_t> bytes = writer.TakeBytes();
    std::vector<std::uint8_t> expected = Bytes({0x67, 0, 0, 0});
    // In id mode the unique id 7 is written as four bytes right after the leading word.
    if (withIds) expected.insert(expected.end(), {7, 0, 0, 0});
    for (int b : {0x80, 0x02, 0x61, 0x62, 0x78, 0x56, 0x34, 0x12, 0x01, 0, 0, 0x80, 0, 0, 0, 0})
      expected.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(bytes, expected);

    sink.Reports.clear();
    TSReader reader(bytes);
    reader.SetWithIds(withIds);
    // Reading from a stream builds the object from the bytes alone, so the status word, data and
    // name below must come from the stream.
    Owned<TSobject> loaded = reader.Get();
    auto* copy = dynamic_cast<TRealTime*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->StatusWord(), 0x12345678u);
    EXPECT_EQ(copy->PendingData(), 0x80000001u);
    EXPECT_EQ(copy->NameOrEmpty(), "ab");
    // Nothing left unread shows the real-time data is taken from the stream exactly once.
    EXPECT_EQ(reader.Remaining(), 0u);
    if (!withIds) {
      EXPECT_EQ(sink.Reports.back(), (SinkReport{'D', copy, 0x80000001}));
    }
  }
}

TEST_F(RealTimeTest, AssignCopiesTheRealTimeWords) {
  object->SetStatusWord(0x5);
  object->RaiseData(0x2);
  Owned<TRealTime> other = MakeOwned<TRealTime>();
  other->Assign(*object);
  EXPECT_EQ(other->StatusWord(), 0x5u);
  EXPECT_EQ(other->PendingData(), 0x2u);
}

// Reads a 32-bit little-endian word; only the top byte is widened first, because the other shifts
// stay well inside int. Example: bytes 0x12, 0, 0, 0 give 18.
std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// A service pass over a tree with one dirty object deep down writes exactly one record and leaves
// no dirty flag anywhere; a second pass writes nothing.
TEST_F(RealTimeTest, ServicePassWritesOneRecordPerDirtyObjectAndClearsEveryFlag) {
  TVornObject root;
  root.EnsureSubObjects();
  auto* quiet = AddChild<TRealTime>(root);
  TVornObject* branch = AddChild<TVornObject>(root);
  branch->EnsureSubObjects();
  auto* deep = AddChild<TRealTime>(*branch);
  deep->SetUniqueId(0x42);
  deep->SetStatusBits(0x3, true);
  // Only the deep object is changed, so only it may produce a record; quiet stays clean.
  deep->RaiseData(0x10);

  TSWriter writer;
  // The two-byte prefix shows that a record starts at the writer's current position and not at
  // zero.
  writer.WriteValue<std::uint16_t>(0xBEEF);  // records go wherever the writer stands
  root.ServiceRealtime(writer);
  const std::vector<std::uint8_t>& bytes = writer.Bytes();
  // One record of four 32-bit words follows the prefix: the end position, the unique id, the
  // status word and the pending data.
  ASSERT_EQ(bytes.size(), 2u + 16u);
  EXPECT_EQ(Word(bytes, 2), 18u);  // the position just behind the record
  EXPECT_EQ(Word(bytes, 6), 0x42u);
  EXPECT_EQ(Word(bytes, 10), 0x3u);
  EXPECT_EQ(Word(bytes, 14), 0x10u);
  EXPECT_EQ(writer.Position(), bytes.size());

  bool anyFlag = false;
  root.ForEachInTree([&](TVornObject* o) {
    anyFlag = anyFlag || o->HasFlag(ofRealtimeDirty) || o->HasFlag(ofChildRealtime);
    // Returning false keeps the walk going, so every object in the tree is checked.
    return false;
  }, itAll);
  EXPECT_FALSE(anyFlag);
  EXPECT_EQ(deep->ChangedStatus(), 0u);
  EXPECT_EQ(deep->PendingData(), 0u);
  // Servicing clears the changed bits and the pending data but keeps the status word itself.
  EXPECT_EQ(deep->StatusWord(), 0x3u);
  EXPECT_EQ(quiet->StatusWord(), 0u);

  TSWriter again;
  root.ServiceRealtime(again);
  // With every flag cleared by the first pass, a second pass writes no bytes at all.
  EXPECT_EQ(again.Size(), 0u);
}

TEST_F(RealTimeTest, DirtyObjectWithoutChangesWritesNoRecord) {
  object->RaiseData(0);  // raises nothing, so the object stays clean
  // Sets the dirty flag by hand, with no changed bits and no pending data behind it.
  object->SetFlags(object->Flags() | ofRealtimeDirty);
  TSWriter writer;
  object->ServiceRealtime(writer);
  EXPECT_EQ(writer.Size(), 0u);
  // The pass clears the flag even though it wrote no record.
  EXPECT_FALSE(object->HasFlag(ofRealtimeDirty));
}

}  // namespace
}  // namespace kyt::test
