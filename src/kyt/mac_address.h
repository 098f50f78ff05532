#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kyt {

// A node's hardware address, six bytes in wire order.
using MacAddress = std::array<std::uint8_t, 6>;

// For hashed look-ups by MAC.
struct MacAddressHash {
  std::size_t operator()(const MacAddress& mac) const noexcept {
    std::uint64_t value = 0;
    for (std::uint8_t byte : mac) value = value << 8 | byte;
    return std::hash<std::uint64_t>{}(value);
  }
};

// Reads exactly six two-digit hexadecimal bytes, either all joined by ':', all joined by '-',
// or written without separators ("0A:1B:2C:3D:4E:5F", "0a-1b-2c-3d-4e-5f", "0A1B2C3D4E5F").
// Anything else gives no address, so a command can never go to a half-read MAC.
std::optional<MacAddress> ParseMac(std::string_view text);

// Whether a node can have the MAC: not all zero, and without the group bit (bit 0 of the first
// byte), which marks multicast and broadcast addresses.
bool IsNodeMac(const MacAddress& mac);

// Six upper-case two-digit hexadecimal bytes joined by ':'.
std::string FormatMac(const MacAddress& mac);

// The last three bytes as upper-case hexadecimal joined by ':', the short form in node names.
std::string FormatShortMac(const MacAddress& mac);

}  // namespace kyt
