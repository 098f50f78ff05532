#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace kyt::test {

// One field of a golden datagram: its offset and its bytes.
struct Field {
  std::size_t Offset;
  std::vector<std::uint8_t> Bytes;
};

// A golden datagram: `size` zero bytes with the fields laid over them.
inline std::vector<std::uint8_t> Layout(std::size_t size, std::initializer_list<Field> fields) {
  std::vector<std::uint8_t> bytes(size, 0);
  for (const auto& field : fields) {
    if (field.Offset + field.Bytes.size() > size) ADD_FAILURE() << "field at " << field.Offset << " runs past " << size;
    for (std::size_t i = 0; i < field.Bytes.size() && field.Offset + i < size; ++i) {
      bytes[field.Offset + i] = field.Bytes[i];
    }
  }
  return bytes;
}

inline std::string HexRow(std::span<const std::uint8_t> bytes, std::size_t rowStart) {
  std::string row;
  char cell[4];
  for (std::size_t i = rowStart; i < std::min(bytes.size(), rowStart + 16); ++i) {
    std::snprintf(cell, sizeof cell, "%02X ", bytes[i]);
    row += cell;
  }
  return row;
}

// Compares byte for byte; on a difference names the first differing offset and shows the
// 16-byte row around it from both sides.
inline ::testing::AssertionResult BytesEqual(std::span<const std::uint8_t> expected,
                                             std::span<const std::uint8_t> actual) {
  const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  if (mismatch.first == expected.end() && mismatch.second == actual.end()) return ::testing::AssertionSuccess();
  const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
  const std::size_t rowStart = offset / 16 * 16;
  auto failure = ::testing::AssertionFailure();
  if (expected.size() != actual.size()) {
    failure << "sizes differ: expected " << expected.size() << ", actual " << actual.size() << "; ";
  }
  failure << "first difference at offset " << offset << "\n"
          << "  expected @" << rowStart << ": " << HexRow(expected, rowStart) << "\n"
          << "  actual   @" << rowStart << ": " << HexRow(actual, rowStart);
  return failure;
}

}  // namespace kyt::test
