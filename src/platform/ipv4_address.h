#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kyt::platform {

// An IPv4 address as a 32-bit number whose most significant byte is the first octet
// (10.0.0.7 is 0x0A000007), independent of how any wire format or socket API orders it.
class Ipv4Address {
 public:
  constexpr Ipv4Address() = default;
  constexpr explicit Ipv4Address(std::uint32_t value) : value_(value) {}
  constexpr Ipv4Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
      : value_(std::uint32_t{a} << 24 | std::uint32_t{b} << 16 | std::uint32_t{c} << 8 | d) {}

  // 0.0.0.0: "every local address" when binding.
  static constexpr Ipv4Address Any() { return Ipv4Address(); }
  // 255.255.255.255: every host of the local network.
  static constexpr Ipv4Address LimitedBroadcast() { return Ipv4Address(255, 255, 255, 255); }

  constexpr std::uint32_t ToUint32() const { return value_; }

  constexpr std::array<std::uint8_t, 4> Octets() const {
    return {static_cast<std::uint8_t>(value_ >> 24), static_cast<std::uint8_t>(value_ >> 16),
            static_cast<std::uint8_t>(value_ >> 8), static_cast<std::uint8_t>(value_)};
  }

  constexpr bool IsAny() const { return value_ == 0; }
  constexpr bool IsLoopback() const { return (value_ >> 24) == 127; }
  constexpr bool IsMulticast() const { return (value_ >> 28) == 0xE; }

  // Dotted-decimal text, "10.0.0.7".
  std::string ToString() const {
    std::string text;
    for (std::uint8_t octet : Octets()) {
      if (!text.empty()) text += '.';
      text += std::to_string(octet);
    }
    return text;
  }

  // Reads exactly four dotted decimal octets of 0..255 with one to three digits each (leading
  // zeros stay decimal, never octal) and nothing else: no spaces, signs or shortened forms. Text
  // that does not parse gives no address, so a typing error can never turn into a valid-looking
  // address such as 255.255.255.255.
  static constexpr std::optional<Ipv4Address> Parse(std::string_view text) {
    std::uint32_t value = 0;
    for (int octetIndex = 0; octetIndex < 4; ++octetIndex) {
      if (octetIndex > 0) {
        if (text.empty() || text.front() != '.') return std::nullopt;
        text.remove_prefix(1);
      }
      std::size_t digits = 0;
      unsigned octet = 0;
      while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        octet = octet * 10 + static_cast<unsigned>(text[digits] - '0');
        if (++digits > 3) return std::nullopt;
      }
      if (digits == 0 || octet > 255) return std::nullopt;
      text.remove_prefix(digits);
      value = value << 8 | octet;
    }
    if (!text.empty()) return std::nullopt;
    return Ipv4Address(value);
  }

  constexpr auto operator<=>(const Ipv4Address&) const = default;

 private:
  std::uint32_t value_ = 0;
};

}  // namespace kyt::platform

template <>
struct std::hash<kyt::platform::Ipv4Address> {
  std::size_t operator()(kyt::platform::Ipv4Address address) const noexcept {
    return std::hash<std::uint32_t>{}(address.ToUint32());
  }
};
