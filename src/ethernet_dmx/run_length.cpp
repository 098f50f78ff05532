/*
 * EncodeRunLength walks the slots greedily, writing a run token where the next slot repeats the
 * current one and a literal otherwise. It checks for room before each token. DecodeRunLength
 * reverses this and clips to its output. DecodeUniverseData chooses between raw slots and tokens
 * by the 512-byte length rule.
 */
#include "ethernet_dmx/run_length.h"

#include <algorithm>

namespace kyt {

std::optional<std::size_t> EncodeRunLength(std::span<const std::uint8_t> slots, std::span<std::uint8_t> out) {
  const std::size_t count = slots.size();
  std::size_t position = 0;
  std::size_t length = 0;
  while (position < count) {
    // A token never covers more than 127 slots or more than the slots that remain.
    const std::size_t longest = std::min(count - position, RunLengthLongestToken);
    const std::uint8_t value = slots[position];
    // Equal slots after this one; the end of the slots counts as a different slot.
    std::size_t run = 0;
    while (run < longest && position + 1 + run < count && slots[position + 1 + run] == value) ++run;
    if (run > 0) {
      // length never exceeds out.size(), so this subtraction cannot wrap.
      if (out.size() - length < 2) return std::nullopt;
      // The count is run, not run + 1. Example: 5 5 5 7 gives 82 05 for the first two 5s, then the
      // literal 02 05 07, 5 bytes in all.
      out[length++] = static_cast<std::uint8_t>(RunTokenFlag | run);
      out[length++] = value;
      position += run;
      continue;
    }
    // Slots that differ from their next neighbour, up to the first that equals it.
    std::size_t literal = 0;
    // The loop ends before a slot that equals its neighbour, which then starts a run. When run is
    // 0 the current slot differs from the next one or is the last slot, so literal is at least 1
    // and the position always advances.
    while (literal < longest &&
           !(position + literal + 1 < count && slots[position + literal] == slots[position + literal + 1])) {
      ++literal;
    }
    if (out.size() - length < literal + 1) return std::nullopt;
    out[length++] = static_cast<std::uint8_t>(literal);
    std::copy_n(slots.begin() + static_cast<std::ptrdiff_t>(position), literal,
                out.begin() + static_cast<std::ptrdiff_t>(length));
    length += literal;
    position += literal;
  }
  // Empty slots give a length of 0, not none.
  return length;
}

std::size_t DecodeRunLength(std::span<const std::uint8_t> encoded, std::span<std::uint8_t> out) {
  std::size_t position = 0;
  std::size_t written = 0;
  while (position < encoded.size() && written < out.size()) {
    const std::uint8_t token = encoded[position];
    // A token with count 0 writes nothing; it only moves past its one or two bytes.
    const std::size_t count = token & 0x7Fu;
    // A literal still advances by its full count, so its bytes beyond the end of out are skipped.
    const std::size_t kept = std::min(count, out.size() - written);
    const auto target = out.begin() + static_cast<std::ptrdiff_t>(written);
    if (token & RunTokenFlag) {
      // A run token without its value byte ends decoding and writes nothing for that token.
      if (encoded.size() - position < 2) break;
      std::fill_n(target, kept, encoded[position + 1]);
      position += 2;
    } else {
      // position is below encoded.size(), so the subtraction cannot wrap.
      if (encoded.size() - position - 1 < count) break;
      std::copy_n(encoded.begin() + static_cast<std::ptrdiff_t>(position + 1), kept, target);
      position += count + 1;
    }
    written += kept;
  }
  return written;
}

std::size_t DecodeUniverseData(std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
  // Token streams of exactly 512 bytes cannot be sent, which is why both encoders cap their token
  // buffers at 511.
  if (data.size() != RawUniverseDataLength) return DecodeRunLength(data, out);
  const std::size_t count = std::min(data.size(), out.size());
  std::copy_n(data.begin(), count, out.begin());
  return count;
}

}  // namespace kyt
