#pragma once
// Universes the Ethernet DMX tests send around: all zero, a ramp that never repeats a neighbour,
// pseudo-random levels, and a stage look (a few runs of equal levels between literal stretches).
#include <array>
#include <cstdint>
#include <random>

namespace kyt::test {

using Universe = std::array<std::uint8_t, 512>;

inline Universe ZeroUniverse() { return {}; }

inline Universe RampUniverse() {
  Universe levels{};
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i);
  return levels;
}

inline Universe RandomUniverse(unsigned seed = 7) {
  std::mt19937 random(seed);
  Universe levels{};
  for (auto& slot : levels) slot = static_cast<std::uint8_t>(random());
  return levels;
}

// Dimmers at full on 1..48, a wash at 60 % on 49..96, moving lights with mixed attributes on
// 97..160, everything else dark.
inline Universe StageLookUniverse() {
  Universe levels{};
  for (std::size_t i = 0; i < 48; ++i) levels[i] = 255;
  for (std::size_t i = 48; i < 96; ++i) levels[i] = 153;
  for (std::size_t i = 96; i < 160; ++i) levels[i] = static_cast<std::uint8_t>((i * 37) % 251);
  return levels;
}

}  // namespace kyt::test
