#pragma once
// Bounds-checked sequential reading and appending of wire-format fields, for every codec.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kyt::platform {

// Reads fields one after the other from a byte span. A read that would pass the end yields zero
// and marks the reader failed; the failure sticks, so a decoder reads a whole layout and checks
// Ok() once at the end. Nothing is ever read outside the span.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Ok() const { return ok_; }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return bytes_.size() - position_; }

  std::uint8_t U8() {
    const auto field = Take(1);
    return field.empty() ? 0 : field[0];
  }

  std::uint16_t U16Le() {
    const auto field = Take(2);
    return field.empty() ? 0 : static_cast<std::uint16_t>(field[0] | field[1] << 8);
  }

  std::uint16_t U16Be() {
    const auto field = Take(2);
    return field.empty() ? 0 : static_cast<std::uint16_t>(field[0] << 8 | field[1]);
  }

  std::uint32_t U32Le() {
    const auto field = Take(4);
    if (field.empty()) return 0;
    return std::uint32_t{field[0]} | std::uint32_t{field[1]} << 8 | std::uint32_t{field[2]} << 16 |
           std::uint32_t{field[3]} << 24;
  }

  std::uint32_t U32Be() {
    const auto field = Take(4);
    if (field.empty()) return 0;
    return std::uint32_t{field[0]} << 24 | std::uint32_t{field[1]} << 16 |
           std::uint32_t{field[2]} << 8 | std::uint32_t{field[3]};
  }

  // The next `count` bytes, or an empty span (and failure) when fewer remain.
  std::span<const std::uint8_t> Bytes(std::size_t count) { return Take(count); }

  // Copies the next out.size() bytes into out; out is zeroed when fewer remain.
  void CopyTo(std::span<std::uint8_t> out) {
    const auto field = Take(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = field.empty() ? 0 : field[i];
  }

  void Skip(std::size_t count) { Take(count); }

 private:
  std::span<const std::uint8_t> Take(std::size_t count) {
    if (!ok_ || count > Remaining()) {
      ok_ = false;
      return {};
    }
    const auto field = bytes_.subspan(position_, count);
    position_ += count;
    return field;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

// Appends fields to a growing byte vector.
class ByteWriter {
 public:
  explicit ByteWriter(std::size_t expectedSize = 0) { bytes_.reserve(expectedSize); }

  std::size_t Size() const { return bytes_.size(); }
  std::vector<std::uint8_t> Take() && { return std::move(bytes_); }

  // The written bytes as a fixed-size layout: cut to Size, or zero-padded up to it.
  template <std::size_t Size>
  std::array<std::uint8_t, Size> TakeArray() && {
    std::array<std::uint8_t, Size> out{};
    std::copy_n(bytes_.begin(), std::min(Size, bytes_.size()), out.begin());
    return out;
  }

  void U8(std::uint8_t value) { bytes_.push_back(value); }

  void U16Le(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
  }

  void U16Be(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(value));
  }

  void U32Le(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
  }

  void U32Be(std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
  }

  void Bytes(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

  void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace kyt::platform
