/*
 * Checks the eight typed octet fields of the Set IP dialog in order: IP octets first, then mask
 * octets. Checking stops at the first failure, and the outcome reports that field's index and
 * reason. After all eight parse, the mask must be a run of ones followed by zeros. An accepted
 * outcome carries the numbers and the trimmed texts. CheckSetIpAddress sends numbers through the
 * same path by turning them into texts.
 */
#include "kyt/set_ip_check.h"

#include <bit>

#include "platform/text_reading.h"

namespace kyt {
namespace {

// Fields 0..3 are the IP octets and fields 4..7 the mask octets.
constexpr int FirstMaskField = 4;

// The field at which the mask stops being ones followed by zeros, or -1 when it does not.
int FirstNonContiguousMaskField(platform::Ipv4Address mask) {
  const int ones = std::countl_one(mask.ToUint32());
  // Zero ones needs its own branch, because shifting a 32-bit value by 32 is undefined.
  const std::uint32_t contiguous = ones == 0 ? 0 : ~std::uint32_t{0} << (32 - ones);
  if (ones > 0 && mask.ToUint32() == contiguous) return -1;
  const auto typed = mask.Octets();
  const auto wanted = platform::Ipv4Address(contiguous).Octets();
  for (int i = 0; i < 4; ++i)
    if (typed[i] != wanted[i]) return FirstMaskField + i;
  return FirstMaskField;  // 0.0.0.0
}

std::string OctetRangeReason(int field) {
  if (field == 0) return "the address must start with a number from 1 to 223";
  return field < FirstMaskField ? "each number of the address must be from 0 to 255"
                                : "each number of the mask must be from 0 to 255";
}

}  // namespace

TSetIpCheckOutcome CheckSetIpFields(const TSetIpFields& fields) {
  std::array<std::string_view, 8> texts;
  std::array<std::uint8_t, 8> octets{};
  for (int i = 0; i < 8; ++i) {
    // The trimmed texts are kept so the accepted text can be rebuilt from them.
    texts[i] = platform::TrimBlanks(i < FirstMaskField ? fields.Ip[i] : fields.Mask[i - FirstMaskField]);
    const int lowest = i == 0 ? 1 : 0;
    const int highest = i == 0 ? 223 : 255;
    const std::optional<int> value = platform::WholeNumber<int>(texts[i]);
    // A blank or non-numeric field gets the same range reason as a number out of range.
    if (!value || *value < lowest || *value > highest) return {std::nullopt, i, OctetRangeReason(i)};
    octets[i] = static_cast<std::uint8_t>(*value);
  }
  TSetIpResult result;
  result.Ip = platform::Ipv4Address(octets[0], octets[1], octets[2], octets[3]);
  result.Mask = platform::Ipv4Address(octets[4], octets[5], octets[6], octets[7]);
  // The mask shape is checked only after all eight fields have parsed.
  if (const int field = FirstNonContiguousMaskField(result.Mask); field >= 0) {
    return {std::nullopt, field,
            result.Mask.IsAny() ? "the mask 0.0.0.0 leaves the node no network of its own"
                                : "the mask must be ones followed by zeros, such as 255.255.255.0"};
  }
  for (int i = 0; i < 4; ++i) {
    // The texts are joined as typed after trimming, not re-rendered from the numbers.
    result.IpText += (i ? "." : "") + std::string(texts[i]);
    result.MaskText += (i ? "." : "") + std::string(texts[i + FirstMaskField]);
  }
  return {result, -1, {}};
}

TSetIpCheckOutcome CheckSetIpAddress(platform::Ipv4Address ip, platform::Ipv4Address mask) {
  return CheckSetIpFields({OctetTexts(ip), OctetTexts(mask)});
}

std::array<std::string, 4> OctetTexts(platform::Ipv4Address address) {
  std::array<std::string, 4> texts;
  const auto octets = address.Octets();
  for (int i = 0; i < 4; ++i) texts[i] = std::to_string(octets[i]);
  return texts;
}

}  // namespace kyt
