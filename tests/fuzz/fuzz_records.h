#pragma once
// The input of the fuzz targets that replay a sequence of events: records of an operation byte, an
// argument byte, a 16-bit little-endian length and that many payload bytes. A record cut short by
// the end of the input gets what is left. The seed writer builds its seeds with AppendRecord, so
// seeds and targets read the same layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kyt::fuzz {

struct Record {
  std::uint8_t Op = 0;
  std::uint8_t Arg = 0;
  std::span<const std::uint8_t> Payload;

  // The payload byte at index, or 0 past its end: lets a target read values from short payloads.
  std::uint8_t Byte(std::size_t index) const { return index < Payload.size() ? Payload[index] : 0; }
  std::uint16_t Word(std::size_t index) const { return static_cast<std::uint16_t>(Byte(index) | Byte(index + 1) << 8); }
};

class RecordReader {
 public:
  explicit RecordReader(std::span<const std::uint8_t> input) : input_(input) {}

  std::optional<Record> Next() {
    constexpr std::size_t HeaderSize = 4;
    if (input_.size() < HeaderSize) return std::nullopt;
    Record record{input_[0], input_[1], {}};
    const std::size_t length = std::min<std::size_t>(input_[2] | input_[3] << 8, input_.size() - HeaderSize);
    record.Payload = input_.subspan(HeaderSize, length);
    input_ = input_.subspan(HeaderSize + length);
    return record;
  }

 private:
  std::span<const std::uint8_t> input_;
};

inline void AppendRecord(std::vector<std::uint8_t>& out, std::uint8_t op, std::uint8_t arg,
                         std::span<const std::uint8_t> payload) {
  out.push_back(op);
  out.push_back(arg);
  out.push_back(static_cast<std::uint8_t>(payload.size()));
  out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
  out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace kyt::fuzz
