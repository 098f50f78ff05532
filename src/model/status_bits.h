#pragma once
// Status-word bits and data bits of real-time objects. Each class gives the bits its own meaning;
// watchers and property descriptors carry them as 32-bit sets (bit n is 1 << n).
#include <cstdint>

namespace kyt {

enum TStBit : std::uint8_t {
  ST_1, ST_2, ST_3, ST_4, ST_5, ST_6, ST_7, ST_8,
  ST_9, ST_10, ST_11, ST_12, ST_13, ST_14, ST_15, ST_16,
  ST_17, ST_18, ST_19, ST_20, ST_21, ST_22, ST_23, ST_24,
  ST_25, ST_26, ST_27, ST_28, ST_29, ST_30, ST_31, ST_32,
};

// The 25th data bit is called DT_245 wherever it is used.
enum TDtBit : std::uint8_t {
  DT_1, DT_2, DT_3, DT_4, DT_5, DT_6, DT_7, DT_8,
  DT_9, DT_10, DT_11, DT_12, DT_13, DT_14, DT_15, DT_16,
  DT_17, DT_18, DT_19, DT_20, DT_21, DT_22, DT_23, DT_24,
  DT_245, DT_26, DT_27, DT_28, DT_29, DT_30, DT_31, DT_32,
};

constexpr std::uint32_t BitSet(TStBit bit) { return std::uint32_t{1} << bit; }
constexpr std::uint32_t BitSet(TDtBit bit) { return std::uint32_t{1} << bit; }

// The data bit that says all of an object's data changed.
inline constexpr std::uint32_t AllDataChanged = BitSet(DT_32);

}  // namespace kyt
