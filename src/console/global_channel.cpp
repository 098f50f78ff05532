/*
 * Serves the broadcast global channel. OpenGlobalChannel creates it and binds HandleGlobalPacket
 * as its receive handler, which sorts each packet by the type byte of its 12-byte reply layout.
 * Replies and acknowledgements are copied into the control mailbox of the channel found by their
 * link id. Connect requests are answered from the answering channel, which may then notify its
 * listener. Every path returns whether the packet was used.
 */
#include "console/global_channel.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kyt::console {
namespace {

// A slot holds the largest packet handled here, a 30-byte connect request.
constexpr std::size_t kGlobalSlotSize = kConnectRequestSize;
constexpr std::uint16_t kGlobalSendSlots = 20;

bool IsType(std::uint8_t type, PacketType expected) { return type == static_cast<std::uint8_t>(expected); }

bool PassReplyToChannel(ConsoleLink& link, std::span<const std::uint8_t> packet, const Reply& reply,
                        const IpxAddress& sender) {
  const std::shared_ptr<ChannelCore> channel = link.FindChannel(reply.LinkId);
  if (!channel) return false;
  // Later data goes to the socket that answered, not to the global channel.
  if (IsType(reply.Type, PacketType::ConnectReply)) channel->SetPeer(sender);
  // The packet is copied into a fixed-size slot, cut if longer and zero-filled if shorter. Gives
  // false when the mailbox has no room.
  std::array<std::uint8_t, ChannelCore::kControlSlotSize> slot{};
  std::copy_n(packet.begin(), std::min(packet.size(), slot.size()), slot.begin());
  return channel->Control.TryPut(slot.data());
}

bool AnswerConnectRequest(ConsoleLink& link, std::span<const std::uint8_t> packet, const IpxAddress& sender) {
  const std::optional<ConnectRequest> request = DecodeConnectRequest(packet);
  // A request for a node that is not local to this link is ignored, and no reply is sent.
  if (!request || !link.IsLocal(request->Target)) return false;
  std::shared_ptr<ChannelCore> channel = link.FindAnswering(sender.Node, request->ChannelNumber);
  if (!channel) {
    link.TellUnknownRequest(sender.Node, request->ChannelNumber);
    return false;
  }
  // A repeated request is answered again. The listener is told only when NoteConnectRequest
  // reports a new session, and only after the reply has been sent.
  const bool newSession = channel->NoteConnectRequest(sender, request->LinkId, link.Clock().NowMs());
  // The reply has sequence 0, echoes the requester's link id and carries the answering channel's
  // id.
  const auto reply = EncodeReply({0, request->LinkId, static_cast<std::uint8_t>(PacketType::ConnectReply), channel->Id});
  link.Send(channel->Id, reply, sender);
  if (newSession) channel->TellListener();
  return true;
}

}  // namespace

std::unique_ptr<TVComm> OpenGlobalChannel(ConsoleLink& link) {
  TVComm::Settings settings;
  settings.Name = "IPX Global";
  settings.SlotSize = kGlobalSlotSize;
  settings.SendSlots = kGlobalSendSlots;
  settings.DestinationSocket = kGlobalChannelSocket;
  settings.FixedSocket = kGlobalChannelSocket;
  settings.Broadcast = true;
  auto channel = std::make_unique<TVComm>(link, settings);
  if (!channel->Opened()) throw std::runtime_error("Error creating IPX-Rtk Global callback");
  // The handler holds `link` by reference, so the link must outlive the channel.
  channel->SetReceiveEvent([&link](std::span<const std::uint8_t> packet, const IpxAddress& sender) {
    return HandleGlobalPacket(link, packet, sender);
  });
  return channel;
}

bool HandleGlobalPacket(ConsoleLink& link, std::span<const std::uint8_t> packet, const IpxAddress& sender) {
  // While the link is closing, every packet is left unused.
  if (link.Closing()) return false;
  // Packets come with their real length: a reply needs its 12 bytes, a request its 30.
  const std::optional<Reply> reply = DecodeReply(packet);
  if (!reply) return false;
  if (IsType(reply->Type, PacketType::Acknowledgement) || IsType(reply->Type, PacketType::NegativeAcknowledgement) ||
      IsType(reply->Type, PacketType::ConnectReply))
    return PassReplyToChannel(link, packet, *reply, sender);
  if (IsType(reply->Type, PacketType::ConnectRequest)) return AnswerConnectRequest(link, packet, sender);
  return false;
}

}  // namespace kyt::console
