#include "kyt/set_ip_check.h"

#include <charconv>

namespace kyt {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

TSetIpCheckOutcome CheckSetIpFields(const TSetIpFields& fields) {
  std::array<std::string_view, 8> texts;
  std::array<std::uint8_t, 8> octets{};
  for (int i = 0; i < 8; ++i) {
    texts[i] = Trimmed(i < 4 ? fields.Ip[i] : fields.Mask[i - 4]);
    const int lowest = i == 0 ? 1 : 0;
    const int highest = i == 0 ? 223 : 255;
    const std::optional<int> value = WholeNumber(texts[i]);
    if (!value || *value < lowest || *value > highest) return {std::nullopt, i};
    octets[i] = static_cast<std::uint8_t>(*value);
  }
  TSetIpResult result;
  result.Ip = platform::Ipv4Address(octets[0], octets[1], octets[2], octets[3]);
  result.Mask = platform::Ipv4Address(octets[4], octets[5], octets[6], octets[7]);
  for (int i = 0; i < 4; ++i) {
    result.IpText += (i ? "." : "") + std::string(texts[i]);
    result.MaskText += (i ? "." : "") + std::string(texts[i + 4]);
  }
  return {result, -1};
}

std::array<std::string, 4> OctetTexts(platform::Ipv4Address address) {
  std::array<std::string, 4> texts;
  const auto octets = address.Octets();
  for (int i = 0; i < 4; ++i) texts[i] = std::to_string(octets[i]);
  return texts;
}

}  // namespace kyt
