/*
 * Checks DatagramDigest, a 64-bit value over a datagram's bytes and its sender's IPv4 address.
 * Flipping any one byte of a two-port or an eight-port status reply must change it, and so must a
 * different sender or one extra zero byte on the end.
 */
#include "kyt/datagram_digest.h"

#include <gtest/gtest.h>

#include "kyt_nodes_test_support.h"

namespace kyt::test {
namespace {

TEST(DatagramDigest, AnyOneByteDifferenceChangesIt) {
  for (const KytMessageType type : {KytMessageType::TwoPortStatus, KytMessageType::EightPortStatus}) {
    std::vector<std::uint8_t> bytes = EncodeStatusReply(Reply(Mac(1), "Stage", type));
    const std::uint64_t digest = DatagramDigest(bytes, NodeIp.ToUint32());
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      // The masks touch the lowest bit, the highest bit and every bit. XOR-ing the same mask again
      // restores the byte, so each check compares exactly one altered byte against the untouched
      // digest.
      for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
        bytes[at] ^= flip;
        ASSERT_NE(DatagramDigest(bytes, NodeIp.ToUint32()), digest) << "byte " << at;
        bytes[at] ^= flip;
      }
    }
  }
}

TEST(DatagramDigest, SenderAndLengthCount) {
  std::vector<std::uint8_t> bytes = EncodeStatusReply(Reply(Mac(1)));
  const std::uint64_t digest = DatagramDigest(bytes, NodeIp.ToUint32());
  // Digesting the same bytes and sender twice must give the same value; the inequalities below
  // would prove nothing without this.
  EXPECT_EQ(DatagramDigest(bytes, NodeIp.ToUint32()), digest);
  EXPECT_NE(DatagramDigest(bytes, OtherNodeIp.ToUint32()), digest);
  bytes.push_back(0);  // a zero byte more
  EXPECT_NE(DatagramDigest(bytes, NodeIp.ToUint32()), digest);
  EXPECT_NE(DatagramDigest({}, 0), 0u);
}

}  // namespace
}  // namespace kyt::test
