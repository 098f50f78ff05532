/*
 * Checks the byte layout of the console packets. Each known value is encoded and compared with a
 * hand-written byte list, and that list is decoded back to the value. Multi-byte numbers are
 * little-endian. Further cases shorten or corrupt valid encodings and expect the decoders to
 * answer std::nullopt.
 */
#include "console/packet_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace kyt::test {
namespace {

using console::PacketType;
using Bytes = std::vector<std::uint8_t>;

std::uint8_t TypeByte(PacketType type) { return static_cast<std::uint8_t>(type); }

TEST(PacketLayout, HeaderBytes) {
  const console::PacketHeader header{0x1234, 0xA1B2C3D4, TypeByte(PacketType::Data), 0x01020304,
                                     {0, 0, 127, 0, 0, 2}};
  // 18 bytes in all. The header value sets no marker, yet 0x01 is expected after the type byte.
  const Bytes expected{
      0x34, 0x12,              // sequence
      0xD4, 0xC3, 0xB2, 0xA1,  // link id
      0x00,                    // type
      0x01,                    // marker
      0x04, 0x03, 0x02, 0x01,  // peer channel
      0, 0, 127, 0, 0, 2,      // sender's node
  };
  const auto encoded = console::EncodeHeader(header);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), expected);
  EXPECT_EQ(console::DecodeHeader(expected), header);
}

TEST(PacketLayout, ReplyBytes) {
  const console::Reply reply{7, 0x11223344, TypeByte(PacketType::Acknowledgement), 0x55667788};
  // 12 bytes in the same order as the header up to the channel. Type 0x02 is Acknowledgement.
  const Bytes expected{0x07, 0x00, 0x44, 0x33, 0x22, 0x11, 0x02, 0x01, 0x88, 0x77, 0x66, 0x55};
  const auto encoded = console::EncodeReply(reply);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), expected);
  EXPECT_EQ(console::DecodeReply(expected), reply);
}

TEST(PacketLayout, ConnectRequestBytes) {
  const console::ConnectRequest request{0x0A0B0C0D, {0, 0, 0xC0, 0xA8, 0x01, 0x2F}, 2};
  // Sequence 0, the link id, type 0x04, the marker and four zero bytes come first. The node
  // follows as twelve uppercase hex characters at offsets 12 to 23, then zero padding to 30 bytes,
  // with the last field at offset 28.
  Bytes expected{0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0x04, 0x01, 0, 0, 0, 0};
  for (char c : std::string("0000C0A8012F")) expected.push_back(static_cast<std::uint8_t>(c));
  expected.resize(30);
  expected[28] = 2;
  const auto encoded = console::EncodeConnectRequest(request);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), expected);
  EXPECT_EQ(console::DecodeConnectRequest(expected), request);
}

TEST(PacketLayout, ShortPacketsAreRefused) {
  const auto header = console::EncodeHeader({});
  const auto request = console::EncodeConnectRequest({1, {}, 1});
  // Every length here is below the full size: 18 bytes for a header, 12 for a reply and 30 for a
  // connect request.
  for (std::size_t length : {0u, 1u, 11u, 17u})
    EXPECT_EQ(console::DecodeHeader({header.data(), length}), std::nullopt) << length;
  for (std::size_t length : {0u, 11u})
    EXPECT_EQ(console::DecodeReply({header.data(), length}), std::nullopt) << length;
  for (std::size_t length : {0u, 24u, 29u})
    EXPECT_EQ(console::DecodeConnectRequest({request.data(), length}), std::nullopt) << length;
}

TEST(PacketLayout, ConnectRequestWithBrokenFieldsIsRefused) {
  const auto valid = console::EncodeConnectRequest({1, {0, 0, 10, 0, 0, 1}, 1});
  struct Case {
    const char* What;
    std::size_t Offset;
    std::uint8_t Value;
  };
  // Offset 6 is the type byte and offsets 12 to 23 hold the node text. Offset 15 falls inside that
  // text, and a zero at 23 ends it one character early.
  const Case cases[] = {
      {"type is data", 6, TypeByte(PacketType::Data)},
      {"target not hexadecimal", 15, 'x'},
      {"target cut short", 23, 0},
  };
  for (const Case& c : cases) {
    auto broken = valid;
    broken[c.Offset] = c.Value;
    EXPECT_EQ(console::DecodeConnectRequest(broken), std::nullopt) << c.What;
  }
}

}  // namespace
}  // namespace kyt::test
