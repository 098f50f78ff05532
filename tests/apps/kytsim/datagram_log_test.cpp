/*
 * Checks DatagramJsonLine, which turns one datagram, with its time, source and destination, into a
 * single JSON object. The object holds the length and lower-case hex of the bytes, and also the
 * type and MAC when the datagram is long enough to carry them.
 */
#include "datagram_log.h"

#include <gtest/gtest.h>

#include <vector>

namespace kyt::sim {
namespace {

using platform::Ipv4Address;

TEST(DatagramJsonLine, NamesTypeAndMacOfACommand) {
  // The first two bytes give type 7, and bytes 2 to 7 give the MAC in the expected line.
  const std::vector<std::uint8_t> leds{0x07, 0x00, 0x02, 0x4B, 0x59, 0x10, 0x00, 0x01, 0xFF};
  EXPECT_EQ(DatagramJsonLine(12, {Ipv4Address(127, 0, 0, 1), 37895}, {Ipv4Address(237, 1, 1, 1), 37895}, leds),
            R"({"timeMs":12,"from":"127.0.0.1:37895","to":"237.1.1.1:37895","length":9,"type":7,)"
            R"("mac":"02:4B:59:10:00:01","hex":"0700024b59100001ff"})");
}

TEST(DatagramJsonLine, LeavesOutWhatTheDatagramDoesNotCarry) {
  // Four bytes carry a type but not a whole MAC, so "mac" is left out.
  const std::vector<std::uint8_t> poll{0, 0, 0, 0};
  EXPECT_EQ(DatagramJsonLine(0, {Ipv4Address(127, 0, 0, 1), 1}, {Ipv4Address(127, 0, 1, 1), 37895}, poll),
            R"({"timeMs":0,"from":"127.0.0.1:1","to":"127.0.1.1:37895","length":4,"type":0,"hex":"00000000"})");
  // One byte is too short for the type field, so only the time, endpoints, length and hex remain.
  const std::vector<std::uint8_t> stub{0x05};
  EXPECT_EQ(DatagramJsonLine(0, {Ipv4Address(127, 0, 0, 1), 1}, {Ipv4Address(127, 0, 1, 1), 37895}, stub),
            R"({"timeMs":0,"from":"127.0.0.1:1","to":"127.0.1.1:37895","length":1,"hex":"05"})");
}

}  // namespace
}  // namespace kyt::sim
