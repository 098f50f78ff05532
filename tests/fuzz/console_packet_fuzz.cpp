// libFuzzer target for the console link's packet readers (header, reply, connect request) and node
// text: nothing may read outside its input, and what decodes must read back the same after it is
// encoded again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/ipx_address.h"
#include "console/packet_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kyt::console;
  const std::span<const std::uint8_t> packet(data, size);

  if (const auto header = DecodeHeader(packet); header && DecodeHeader(EncodeHeader(*header)) != header)
    __builtin_trap();
  if (const auto reply = DecodeReply(packet); reply && DecodeReply(EncodeReply(*reply)) != reply) __builtin_trap();
  if (const auto request = DecodeConnectRequest(packet);
      request && DecodeConnectRequest(EncodeConnectRequest(*request)) != request)
    __builtin_trap();

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto node = ParseNodeText(text); node && ParseNodeText(NodeText(*node)) != node) __builtin_trap();
  return 0;
}
