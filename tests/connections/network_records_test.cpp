// Field and real-time records received from elsewhere, well-formed and malformed.
#include <functional>
#include <optional>

#include "connections/connection_test_support.h"

namespace kyt::test {
namespace {

// Feeds hand-built record streams to an id root that holds two DMX blocks under ids 11 and 12, and
// checks how ApplyFieldRecords and ApplyRealtimeRecords walk them. RecordStream writes a 16-byte
// little-endian header and then a body, and can forge end positions or cut bodies. Each field case
// adds one record ahead of a valid record for the second block, so the second block's group shows
// whether the walk went past the first record.
constexpr std::uint32_t FirstId = 11;
constexpr std::uint32_t SecondId = 12;
constexpr std::uint32_t UnknownId = 99;

// Builds a stream of records: a 16-byte header (end position, type id, unused word, target id)
// followed by the body.
class RecordStream {
 public:
  // end overrides the record's true end position; keep cuts the body to that many bytes.
  RecordStream& Add(std::int32_t typeId, std::uint32_t target, std::vector<std::uint8_t> body,
                    std::optional<std::uint32_t> end = {}, std::optional<std::size_t> keep = {}) {
    // The cut comes before the end is computed, so a cut record still carries its true end.
    if (keep) body.resize(*keep);
    // The end is an absolute offset in the stream, not a length: a 10-byte body ends the first
    // record at 26 and a second record like it at 52.
    const auto trueEnd = static_cast<std::uint32_t>(bytes_.size() + 16 + body.size());
    Append<std::uint32_t>(end.value_or(trueEnd));
    Append<std::int32_t>(typeId);
    Append<std::uint32_t>(0);
    Append<std::uint32_t>(target);
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  template <class T>
  void Append(T value) {
    // Least significant byte first, so target 11 becomes 0B 00 00 00.
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

// The fields of a block in id mode, with the given group.
std::vector<std::uint8_t> BlockFields(std::uint16_t group) {
  // Only the fields of a fresh block, written in id mode, form a body that can be applied to an
  // existing block.
  Owned<TDmxBlock> block = MakeOwned<TDmxBlock>();
  block->SetGroup(group);
  TSWriter writer;
  writer.SetWithIds(true);
  block->StoreFields(writer);
  return writer.TakeBytes();
}

std::vector<std::uint8_t> RealtimeWords(std::uint32_t status, std::uint32_t data) {
  TSWriter writer;
  writer.WriteValue(status);
  writer.WriteValue(data);
  return writer.TakeBytes();
}

class NetworkRecordsTest : public ConnectionTest {
 protected:
  // FieldRecords also calls this before each case, so every case starts from new blocks with group
  // 0 and an empty recorder.
  void SetUp() override {
    root = Make<TIdRoot>("Root");
    first = static_cast<TDmxBlock*>(root->AddWithId(Create<TDmxBlock>(), FirstId));
    second = static_cast<TDmxBlock*>(root->AddWithId(Create<TDmxBlock>(), SecondId));
    recorder.Clear();
  }

  Owned<TIdRoot> root;
  TDmxBlock* first = nullptr;
  TDmxBlock* second = nullptr;
};

struct FieldRecordCase {
  const char* Name;
  std::function<void(RecordStream&)> AddFirst;  // a record before a valid one for the second block
  std::uint16_t FirstGroup;                      // expected afterwards (0: untouched)
  std::uint16_t SecondGroup;
};

TEST_F(NetworkRecordsTest, FieldRecords) {
  const auto type = IdRootTypeId;
  // Three trailing bytes that the block does not read.
  std::vector<std::uint8_t> longer = BlockFields(5);
  longer.insert(longer.end(), {1, 2, 3});
  // If the first record's end is wrong (3, 15 or 5000), the walk stops and the second block keeps
  // 0. If only the type, target or body is wrong, the record is skipped up to its end and the
  // second block still gets 6.
  const FieldRecordCase cases[] = {
      {"a valid record is applied", [&](RecordStream& s) { s.Add(type, FirstId, BlockFields(5)); }, 5, 6},
      {"a type not in the receiver's chain is skipped", [&](RecordStream& s) { s.Add(1234, FirstId, BlockFields(5)); },
       0, 6},
      {"an unknown target is skipped", [&](RecordStream& s) { s.Add(type, UnknownId, BlockFields(5)); }, 0, 6},
      {"an end before the body ends the loop", [&](RecordStream& s) { s.Add(type, UnknownId, BlockFields(5), 3); }, 0,
       0},
      {"an end inside the header ends the loop even for a known target",
       [&](RecordStream& s) { s.Add(type, FirstId, BlockFields(5), 15); }, 0, 0},
      {"an end past the stream is not applied and ends the loop",
       [&](RecordStream& s) { s.Add(type, FirstId, BlockFields(5), 5000); }, 0, 0},
      {"a truncated body does not read into the next record",
       [&](RecordStream& s) { s.Add(type, FirstId, BlockFields(5), {}, 4); }, 0, 6},
      {"a body whose string runs past the record is skipped",
       [&](RecordStream& s) { s.Add(type, FirstId, {0x81, 0xFF, 'a'}); }, 0, 6},
      {"a body longer than its target reads is skipped to its end",
       [&](RecordStream& s) { s.Add(type, FirstId, longer); }, 5, 6},
  };
  for (const FieldRecordCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    RecordStream stream;
    c.AddFirst(stream);
    stream.Add(type, SecondId, BlockFields(6));
    root->ApplyFieldRecords(stream.Bytes());
    EXPECT_EQ(first->Group(), c.FirstGroup);
    EXPECT_EQ(second->Group(), c.SecondGroup);
  }
}

// A record must be longer than its header: a header-only record, an empty stream and 7 bytes apply
// and announce nothing.
TEST_F(NetworkRecordsTest, SixteenBytesOrFewerAreNoRecord) {
  const RecordStream headerOnly = RecordStream().Add(IdRootTypeId, FirstId, {});
  ASSERT_EQ(headerOnly.Bytes().size(), 16u);
  recorder.Clear();
  root->ApplyFieldRecords(headerOnly.Bytes());
  root->ApplyFieldRecords({});
  root->ApplyRealtimeRecords(std::vector<std::uint8_t>(7, 0xFF));
  EXPECT_TRUE(recorder.Log.empty());
}

// The announcement names the target block, not the root that received the stream.
TEST_F(NetworkRecordsTest, AppliedFieldRecordAnnouncesTheTarget) {
  const RecordStream stream = RecordStream().Add(IdRootTypeId, SecondId, BlockFields(6));
  recorder.Clear();
  root->ApplyFieldRecords(stream.Bytes());
  ASSERT_EQ(recorder.Count(vnDataChanged), 1u);
  EXPECT_EQ(recorder.Log.back().Object, second);
}

// The receiver's own type is not the record's, but the root's type id is admitted because the root
// is in its owner chain.
TEST_F(NetworkRecordsTest, AnAncestorsTypeAdmitsTheRecord) {
  first->ApplyFieldRecords(RecordStream().Add(IdRootTypeId, SecondId, BlockFields(6)).Bytes());
  EXPECT_EQ(second->Group(), 6);
}

// The unknown id is skipped, and the second block gets status 3, a pending data word and one
// status announcement.
TEST_F(NetworkRecordsTest, RealtimeRecordSetsTheStatusWordAndAnnounces) {
  root->ApplyRealtimeRecords(RecordStream()
                                 .Add(IdRootTypeId, UnknownId, RealtimeWords(0xFF, 0))
                                 .Add(IdRootTypeId, SecondId, RealtimeWords(0x3, AllDataChanged))
                                 .Bytes());
  EXPECT_EQ(first->StatusWord(), 0u);
  EXPECT_EQ(second->StatusWord(), 0x3u);
  EXPECT_TRUE(second->HasPendingData(AllDataChanged));
  ASSERT_EQ(recorder.Count(vnStatusChanged), 1u);
  EXPECT_EQ(recorder.Log.back().Object, second);
}

// The first body is cut to 2 bytes, so that record is not applied, yet the next one still is. With
// data word 0 no status change is announced, unlike the previous test.
TEST_F(NetworkRecordsTest, TruncatedRealtimeRecordDoesNotStopTheNext) {
  root->ApplyRealtimeRecords(RecordStream()
                                 .Add(IdRootTypeId, FirstId, RealtimeWords(0x3, 0), {}, 2)
                                 .Add(IdRootTypeId, SecondId, RealtimeWords(0x1, 0))
                                 .Bytes());
  EXPECT_EQ(first->StatusWord(), 0u);
  EXPECT_EQ(second->StatusWord(), 0x1u);
  EXPECT_EQ(recorder.Count(vnStatusChanged), 0u);
}

}  // namespace
}  // namespace kyt::test
