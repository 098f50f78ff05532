// libFuzzer target for the node protocol's decoders and the address parsers: nothing may read
// outside its input, and whatever decodes must survive an encode/decode round trip.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kyt/kyt_wire.h"
#include "kyt/mac_address.h"
#include "platform/ipv4_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto reply = kyt::DecodeStatusReply(bytes)) {
    reply->Content = kyt::KytStatusContent::Full;
    if (kyt::DecodeStatusReply(kyt::EncodeStatusReply(*reply)) != reply) __builtin_trap();
  }
  if (const auto command = kyt::DecodeCommand(bytes)) {
    if (kyt::DecodeCommand(kyt::EncodeCommand(*command)) != command) __builtin_trap();
  }
  if (const auto announcement = kyt::DecodeAnnouncement(bytes)) {
    if (kyt::DecodeAnnouncement(kyt::EncodeAnnouncement(*announcement)) != announcement) __builtin_trap();
  }

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto address = kyt::platform::Ipv4Address::Parse(text)) {
    if (kyt::platform::Ipv4Address::Parse(address->ToString()) != address) __builtin_trap();
  }
  if (const auto mac = kyt::ParseMac(text)) {
    if (kyt::ParseMac(kyt::FormatMac(*mac)) != mac) __builtin_trap();
  }
  return 0;
}
