#pragma once
// The console link's packet layouts: the 18-byte header that opens every data packet, the 12-byte
// replies (connect reply, acknowledgement, negative acknowledgement) and the 30-byte connect
// request. Multi-byte fields are little-endian. Decoders refuse anything shorter than the layout.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/ipx_address.h"

namespace kyt::console {

enum class PacketType : std::uint8_t {
  Data = 0,  // must be acknowledged
  Acknowledgement = 2,
  NegativeAcknowledgement = 3,
  ConnectRequest = 4,
  ConnectReply = 5,
  UnacknowledgedData = 7,
};

inline constexpr std::size_t kHeaderSize = 18;
inline constexpr std::size_t kReplySize = 12;
inline constexpr std::size_t kConnectRequestSize = 30;

struct PacketHeader {
  std::uint16_t Sequence = 0;
  std::uint32_t LinkId = 0;      // the connecting (client-side) channel
  std::uint8_t Type = 0;         // a PacketType; kept raw, as unknown types are ignored, not refused
  std::uint32_t PeerChannel = 0; // the answering (server-side) channel
  IpxNode SenderNode{};

  bool operator==(const PacketHeader&) const = default;
};

// A connect reply, acknowledgement or negative acknowledgement: sequence and link id copied from
// the packet answered, and the answering channel's identity.
struct Reply {
  std::uint16_t Sequence = 0;
  std::uint32_t LinkId = 0;
  std::uint8_t Type = 0;
  std::uint32_t Channel = 0;

  bool operator==(const Reply&) const = default;
};

struct ConnectRequest {
  std::uint32_t LinkId = 0;  // the requesting channel
  IpxNode Target{};          // the node asked to answer, carried as 12 hexadecimal characters
  std::uint8_t ChannelNumber = 0;

  bool operator==(const ConnectRequest&) const = default;
};

std::array<std::uint8_t, kHeaderSize> EncodeHeader(const PacketHeader& header);
std::optional<PacketHeader> DecodeHeader(std::span<const std::uint8_t> packet);

std::array<std::uint8_t, kReplySize> EncodeReply(const Reply& reply);
std::optional<Reply> DecodeReply(std::span<const std::uint8_t> packet);

std::array<std::uint8_t, kConnectRequestSize> EncodeConnectRequest(const ConnectRequest& request);
// None also when the type is not a connect request or the target is not hexadecimal text.
std::optional<ConnectRequest> DecodeConnectRequest(std::span<const std::uint8_t> packet);

}  // namespace kyt::console
