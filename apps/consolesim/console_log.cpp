#include "console_log.h"

#include <algorithm>
#include <optional>

namespace kyt::consolesim {
namespace {

constexpr std::size_t kHexBytes = 32;

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes.first(std::min(bytes.size(), kHexBytes))) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string ConsoleLog::EndpointText(const console::IpxAddress& address) {
  const std::optional<platform::Ipv4Address> ip = console::Ipv4OfNode(address.Node, std::nullopt);
  const std::string host = ip ? ip->ToString() : console::NodeText(address.Node);
  return host + ":" + std::to_string(address.Socket);
}

void ConsoleLog::Packet(std::int64_t timeMs, const std::string& console, const console::IpxAddress& to,
                        const console::SocketActivity& activity) {
  if (!out_) return;
  const int type = activity.Data.size() > 6 ? activity.Data[6] : -1;
  Write("{\"timeMs\":" + std::to_string(timeMs) + ",\"console\":" + Quoted(console) + ",\"from\":\"" +
        EndpointText(activity.Peer) + "\",\"to\":\"" + EndpointText(to) + "\",\"length\":" +
        std::to_string(activity.Data.size()) + ",\"type\":" + std::to_string(type) + ",\"hex\":\"" +
        Hex(activity.Data) + "\"}");
}

void ConsoleLog::Event(std::int64_t timeMs, const std::string& console, const std::string& event,
                       const std::string& peer, std::uint64_t value) {
  if (!out_) return;
  Write("{\"timeMs\":" + std::to_string(timeMs) + ",\"console\":" + Quoted(console) + ",\"event\":" + Quoted(event) +
        ",\"peer\":" + Quoted(peer) + ",\"value\":" + std::to_string(value) + "}");
}

void ConsoleLog::Write(const std::string& line) {
  std::lock_guard lock(mutex_);
  *out_ << line << '\n';
  out_->flush();
}

}  // namespace kyt::consolesim
