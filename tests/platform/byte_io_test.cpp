/*
 * Tests a byte reader and writer for binary layouts. The reader walks a byte buffer from a
 * position and reads fixed-width integers in either byte order. Any read past the end returns
 * zero, consumes nothing and leaves the reader failed. The writer appends in call order and gives
 * up its buffer through Take.
 */
#include "platform/byte_io.h"

#include <gtest/gtest.h>

#include <vector>

namespace kyt::platform {
namespace {

TEST(ByteReader, ReadsLittleAndBigEndian) {
  const std::vector<std::uint8_t> bytes{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x0A, 0x00, 0x00, 0x07};
  ByteReader in(bytes);
  EXPECT_EQ(in.U8(), 0x01);
  // Bytes 34 12 read little-endian give 0x1234, 78 56 34 12 give 0x12345678 the same way, and 0A
  // 00 00 07 read big-endian give 0x0A000007.
  EXPECT_EQ(in.U16Le(), 0x1234);
  EXPECT_EQ(in.U32Le(), 0x12345678u);
  EXPECT_EQ(in.U32Be(), 0x0A000007u);
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ(ByteReader(std::vector<std::uint8_t>{0x06, 0x00}).U16Be(), 0x0600);
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ByteReader, ReadPastEndYieldsZeroAndFailureSticks) {
  const std::vector<std::uint8_t> bytes{0xAA, 0xBB, 0xCC};
  ByteReader in(bytes);
  EXPECT_EQ(in.U16Le(), 0xBBAA);
  EXPECT_EQ(in.U16Le(), 0);  // only one byte left: nothing is consumed
  EXPECT_FALSE(in.Ok());
  EXPECT_EQ(in.U8(), 0);     // the remaining byte is not handed out after a failure
  // The position is still 2 after both failed reads, so neither of them consumed a byte.
  EXPECT_EQ(in.Position(), 2u);
}

TEST(ByteReader, CopyToZeroesWhenShort) {
  const std::vector<std::uint8_t> bytes{1, 2};
  ByteReader in(bytes);
  std::array<std::uint8_t, 3> out{9, 9, 9};
  in.CopyTo(out);
  // A short copy zeroes the whole destination instead of copying the two bytes that are there.
  EXPECT_EQ(out, (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_FALSE(in.Ok());
}

TEST(ByteReader, HugeSkipDoesNotWrap) {
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  ByteReader in(bytes);
  in.U8();
  // Position 1 plus the largest size_t would wrap around; the skip must fail instead of landing on
  // a small offset.
  in.Skip(static_cast<std::size_t>(-1));
  EXPECT_FALSE(in.Ok());
  EXPECT_TRUE(in.Bytes(1).empty());
}

TEST(ByteWriter, WritesInOrder) {
  ByteWriter out;
  out.U8(0x01);
  out.U16Le(0x1234);
  out.U32Le(0x12345678);
  out.U32Be(0x0A000007);
  out.U16Be(0x0208);
  out.Zeros(2);
  out.Bytes(std::vector<std::uint8_t>{0xEE});
  EXPECT_EQ(std::move(out).Take(), (std::vector<std::uint8_t>{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x0A,
                                                              0x00, 0x00, 0x07, 0x02, 0x08, 0x00, 0x00, 0xEE}));
}

}  // namespace
}  // namespace kyt::platform
