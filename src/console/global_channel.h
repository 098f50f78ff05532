#pragma once
// The global channel "IPX Global": socket 0x40E7, broadcast, 30-byte slots. It answers connect
// requests addressed to this endpoint from the answering channel's socket, and puts connect
// replies and acknowledgements into the control mailbox of the channel their link id names,
// looked up in the live channel table.
#include <memory>
#include <span>

#include "console/vcomm.h"

namespace kyt::console {

// Opens the global channel of the link with its handler bound; std::runtime_error "Error creating
// IPX-Rtk Global callback" when its socket cannot be opened.
std::unique_ptr<TVComm> OpenGlobalChannel(ConsoleLink& link);

// The handler, on the global channel's receive worker. Answers whether the packet was used.
bool HandleGlobalPacket(ConsoleLink& link, std::span<const std::uint8_t> packet, const IpxAddress& sender);

}  // namespace kyt::console
