#include "kyt/datagram_digest.h"

#include <array>
#include <bit>
#include <cstring>

namespace kyt {
namespace {

constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15;  // odd, so multiplying by it is one-to-one
constexpr int Rotation = 29;
constexpr std::size_t Lanes = 4;  // independent chains, so the multiplications overlap in the processor

std::uint64_t Step(std::uint64_t state, std::uint64_t word) { return std::rotl((state ^ word) * Multiplier, Rotation); }

std::uint64_t WordAt(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, count);
  return word;
}

}  // namespace

std::uint64_t DatagramDigest(std::span<const std::uint8_t> datagram, std::uint32_t sender) {
  std::array<std::uint64_t, Lanes> lanes{};
  for (std::size_t lane = 0; lane < Lanes; ++lane) lanes[lane] = Step(datagram.size() + lane, sender);
  const std::size_t words = datagram.size() / 8;
  std::size_t word = 0;
  for (; word + Lanes <= words; word += Lanes)
    for (std::size_t lane = 0; lane < Lanes; ++lane)
      lanes[lane] = Step(lanes[lane], WordAt(datagram.data() + (word + lane) * 8, 8));
  for (; word < words; ++word) lanes[word % Lanes] = Step(lanes[word % Lanes], WordAt(datagram.data() + word * 8, 8));
  // The bytes after the last whole word, zero-padded; the length in the starting state tells them apart.
  const std::size_t tail = datagram.size() % 8;
  if (tail != 0) lanes[words % Lanes] = Step(lanes[words % Lanes], WordAt(datagram.data() + words * 8, tail));

  std::uint64_t digest = 0;
  for (std::size_t lane = 0; lane < Lanes; ++lane) digest ^= std::rotl(lanes[lane], static_cast<int>(lane) * 16);
  digest ^= digest >> 32;
  return digest == 0 ? 1 : digest;
}

}  // namespace kyt
