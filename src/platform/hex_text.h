#pragma once
// Bytes as upper-case hexadecimal pairs, as MAC addresses, MIDI messages and traced datagrams show
// them.
#include <cstdint>
#include <span>
#include <string>

namespace kyt::platform {

// "4B:59:02" with ':' as the separator; no separator before the first pair.
std::string HexBytes(std::span<const std::uint8_t> bytes, char separator);

}  // namespace kyt::platform
