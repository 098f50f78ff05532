/*
 * Formats console traffic and events as single-line JSON objects and appends them to an optional
 * stream. Packet and Event each build the whole line as one string and hand it to Write, which
 * holds the mutex while writing and flushing, so lines from different threads cannot interleave.
 * With no stream, both return before formatting anything.
 */
#include "console_log.h"

#include <algorithm>
#include <optional>

#include "log_hex.h"
#include "platform/json_text.h"

namespace kyt::consolesim {
namespace {

constexpr std::size_t kHexBytes = 32;

}  // namespace

std::string ConsoleLog::EndpointText(const console::IpxAddress& address) {
  const std::optional<platform::Ipv4Address> ip = console::Ipv4OfNode(address.Node, std::nullopt);
  const std::string host = ip ? ip->ToString() : console::NodeText(address.Node);
  return host + ":" + std::to_string(address.Socket);
}

void ConsoleLog::Packet(std::int64_t timeMs, const std::string& console, const console::IpxAddress& to,
                        const console::SocketActivity& activity) {
  if (!out_) return;
  // Byte 6 of the packet is logged as its type. A packet of 6 bytes or fewer logs -1.
  const int type = activity.Data.size() > 6 ? activity.Data[6] : -1;
  Write("{\"timeMs\":" + std::to_string(timeMs) + ",\"console\":" + platform::JsonString(console) +
        ",\"from\":\"" + EndpointText(activity.Peer) + "\",\"to\":\"" + EndpointText(to) + "\",\"length\":" +
        std::to_string(activity.Data.size()) + ",\"type\":" + std::to_string(type) + ",\"hex\":\"" +
        simulator::LogHex(activity.Data.first(std::min(activity.Data.size(), kHexBytes))) + "\"}");
}

void ConsoleLog::Event(std::int64_t timeMs, const std::string& console, const std::string& event,
                       const std::string& peer, std::uint64_t value) {
  if (!out_) return;
  Write("{\"timeMs\":" + std::to_string(timeMs) + ",\"console\":" + platform::JsonString(console) +
        ",\"event\":" + platform::JsonString(event) + ",\"peer\":" + platform::JsonString(peer) +
        ",\"value\":" + std::to_string(value) + "}");
}

void ConsoleLog::Write(const std::string& line) {
  std::lock_guard lock(mutex_);
  *out_ << line << '\n';
  out_->flush();
}

}  // namespace kyt::consolesim
