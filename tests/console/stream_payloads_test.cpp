/*
 * Tests the stream payload helpers and the reassembly of chunked streams. Streams are cut into
 * chunks of at most 490 bytes, and the decoder enforces that limit. Announcement records decode
 * with the name held to its field. StreamReassembly collects chunks per stream number, reports
 * each Add as an Outcome and hands a finished stream back through the optional out-parameter,
 * within limits on open streams and held bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/announcement.h"
#include "console/console_payloads.h"
#include "console/stream_reassembly.h"

namespace kyt::test {
namespace {

using console::CompletedStream;
using console::StreamChunk;
using console::StreamReassembly;
using Outcome = StreamReassembly::Outcome;

TEST(StreamPayloads, ChunkCountsAtTheBoundaries) {
  // The chunk count is the size divided by 490, rounded up: 491 needs 2, 981 needs 3 and 4900
  // needs exactly 10.
  const std::pair<std::size_t, std::size_t> cases[] = {{1, 1}, {490, 1}, {491, 2}, {980, 2}, {981, 3}, {4900, 10}};
  for (const auto& [size, chunks] : cases) EXPECT_EQ(console::ChunkCount(size), chunks) << size;
}

TEST(StreamPayloads, AChunkLongerThan490BytesIsRefused) {
  auto payload = console::EncodeChunk({7, true, 0, 3, std::vector<std::uint8_t>(490, 1)});
  ASSERT_TRUE(console::DecodeChunk(payload));
  // The chunk length sits little-endian at offsets 7 and 8, and 0x01EB is 491.
  payload[7] = 0xEB;  // length 491
  payload[8] = 0x01;
  EXPECT_FALSE(console::DecodeChunk(payload));
}

TEST(StreamPayloads, AnAnnouncedNameStaysInsideItsField) {
  auto record = console::EncodeAnnouncement({"Desk", 3, console::kRoleServer, 12});
  // Offset 6 holds the name length. The decoder keeps the name to its 24-byte field, and it
  // refuses a record one byte short of 192.
  record[6] = 255;  // a length reaching far past the record
  const auto announcement = console::DecodeAnnouncement(record);
  ASSERT_TRUE(announcement);
  EXPECT_EQ(announcement->Name.size(), 24u);
  EXPECT_EQ(announcement->Network, 3);
  EXPECT_FALSE(console::DecodeAnnouncement(std::span(record).first(191)));
}

TEST(StreamPayloads, IgnoredAnnouncementKinds) {
  for (const std::uint16_t kind : {65283, 65285, 65287, 65526, 65535})
    EXPECT_TRUE(console::IsIgnoredAnnouncementKind(kind)) << kind;
  for (const std::uint16_t kind : {0, 65282, 65286, 65288, 65525}) EXPECT_FALSE(console::IsIgnoredAnnouncementKind(kind)) << kind;
}

// Every byte of a chunk equals its index plus one, so the assembled data shows where each chunk
// landed.
StreamChunk Chunk(std::uint16_t stream, std::uint16_t index, bool last, std::size_t size = 490) {
  return {1, last, index, stream, std::vector<std::uint8_t>(size, static_cast<std::uint8_t>(index + 1))};
}

TEST(StreamReassembly, ChunksInAnyOrderMakeTheStream) {
  StreamReassembly reassembly;
  std::optional<CompletedStream> done;
  EXPECT_EQ(reassembly.Add(Chunk(9, 0, false), done), Outcome::Added);
  EXPECT_EQ(reassembly.Add(Chunk(9, 2, true, 1), done), Outcome::Added);
  EXPECT_EQ(reassembly.Add(Chunk(9, 1, false), done), Outcome::Completed);
  ASSERT_TRUE(done);
  // 490 + 490 + 1 bytes, placed by index even though chunk 2 arrived before chunk 1. Positions 489
  // and 490 straddle the first boundary.
  EXPECT_EQ(done->Data.size(), 981u);
  EXPECT_EQ(done->Data[489], 1);
  EXPECT_EQ(done->Data[490], 2);
  EXPECT_EQ(done->Data[980], 3);
  EXPECT_EQ(reassembly.OpenStreams(), 0u);
  EXPECT_EQ(reassembly.HeldBytes(), 0u);
}

TEST(StreamReassembly, RefusesWhatDoesNotBelong) {
  StreamReassembly reassembly;
  std::optional<CompletedStream> done;
  EXPECT_EQ(reassembly.Add(Chunk(4, 1, false), done), Outcome::Unknown) << "a continuation of an unknown stream";
  EXPECT_EQ(reassembly.OpenStreams(), 0u);
  reassembly.Add(Chunk(4, 0, false), done);
  EXPECT_EQ(reassembly.Add(Chunk(4, 1, true), done), Outcome::Completed);
  reassembly.Add(Chunk(5, 0, false), done);
  reassembly.Add(Chunk(5, 2, true), done);
  // The last chunk at index 2 fixes the count at three, so index 3 is refused.
  EXPECT_EQ(reassembly.Add(Chunk(5, 3, false), done), Outcome::Refused) << "past the declared count";
}

TEST(StreamReassembly, OpenStreamsAndBytesAreBoundedOldestDroppedFirst) {
  // At most two open streams and 1470 held bytes.
  StreamReassembly reassembly({2, 3 * 490});
  std::optional<CompletedStream> done;
  reassembly.Add(Chunk(1, 0, false), done);
  reassembly.Add(Chunk(2, 0, false), done);
  reassembly.Add(Chunk(3, 0, false), done);  // a third stream: the first goes
  EXPECT_EQ(reassembly.OpenStreams(), 2u);
  EXPECT_EQ(reassembly.Add(Chunk(1, 1, false), done), Outcome::Unknown);
  EXPECT_EQ(reassembly.Add(Chunk(2, 1, false), done), Outcome::Added);
  EXPECT_EQ(reassembly.HeldBytes(), 3u * 490);
  // Stream 2's two chunks and stream 3's one already fill the 1470 bytes, so one more chunk is
  // refused. The checks that follow expect the limit kept and at least one stream dropped besides
  // stream 1.
  EXPECT_EQ(reassembly.Add(Chunk(2, 2, false), done), Outcome::Refused) << "past the byte limit";
  EXPECT_LE(reassembly.HeldBytes(), 3u * 490);
  EXPECT_GE(reassembly.DroppedStreams(), 2u);
}

}  // namespace
}  // namespace kyt::test
