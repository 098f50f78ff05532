#pragma once
// A cheap 64-bit digest of a datagram and its sender, to tell a node's reply that repeats its last
// one without decoding or comparing it. The digest is never 0, which stands for "none".
//
// Each 8-byte word goes through a step that is one-to-one for a fixed word (xor, multiplication by
// an odd number, rotation), in four independent lanes: two datagrams of the same length and sender
// that differ only within one aligned 8-byte word (any single field of a reply) never share a
// digest, but for the one digest in 2^64 that would be 0 and reads as 1. Wider differences collide
// with a chance of about 2^-64.
#include <cstdint>
#include <span>

namespace kyt {

std::uint64_t DatagramDigest(std::span<const std::uint8_t> datagram, std::uint32_t sender);

}  // namespace kyt
