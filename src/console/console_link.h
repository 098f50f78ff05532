#pragma once
// One endpoint of the console link: the interface it speaks on, its local address table, the
// automatic socket numbers, the closing flag, the table of live channels and the global channel
// "IPX Global" that carries connect requests, replies and acknowledgements. Replaces the
// process-wide state of a link, so that several endpoints (consoles simulated side by side) can
// live in one process.
//
// Threads: channels are created, destroyed and send on the main thread, which owns the sockets.
// Workers send through Send, which posts the datagram to the main thread; the posted task finds
// the channel by id in the live table and drops the datagram when the channel is gone. Workers
// look channels up by id (FindChannel) and get the shared part only, never a channel pointer.
// Every channel must be destroyed before its link.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>

#include "console/automatic_socket_numbers.h"
#include "console/channel_core.h"
#include "console/link_timing.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "platform/udp_socket.h"

namespace kyt::console {

class TVComm;

class ConsoleLink {
 public:
  struct Services {
    platform::UdpSocketFactory& Sockets;
    platform::Dispatcher& Dispatcher;  // its main thread owns the sockets
    const platform::Clock& Clock;
  };
  // Called on a worker when a connect request names this endpoint but no channel answers it: the
  // requester's node and the channel number asked for.
  using UnknownRequestHandler = std::function<void(const IpxNode& requester, std::uint8_t channelNumber)>;

  // The interface's own address is the endpoint's node; see CarrierInterface for broadcast.
  ConsoleLink(Services services, platform::InterfaceAddress interfaceAddress, LinkTiming timing = {});
  ~ConsoleLink();
  ConsoleLink(const ConsoleLink&) = delete;
  ConsoleLink& operator=(const ConsoleLink&) = delete;

  // The global channel, opened on first use; std::runtime_error "Error creating IPX-Rtk Global
  // callback" when its socket cannot be opened.
  TVComm& Global();

  // Sets the closing flag: every handler and worker of this link returns at once from then on.
  void Close();
  bool Closing() const;

  const LinkTiming& Timing() const { return timing_; }
  const platform::Clock& Clock() const { return services_.Clock; }
  platform::Dispatcher& Dispatcher() const { return services_.Dispatcher; }
  platform::UdpSocketFactory& Sockets() const { return services_.Sockets; }
  const platform::InterfaceAddress& Interface() const { return interface_; }
  AutomaticSocketNumbers& Numbers() { return numbers_; }
  IpxNode OwnNode() const { return ownNode_; }
  // Whether the node is this computer's own.
  bool IsLocal(const IpxNode& node) const { return node == ownNode_; }

  void SetUnknownRequestHandler(UnknownRequestHandler handler);
  void TellUnknownRequest(const IpxNode& requester, std::uint8_t channelNumber) const;

  // ---- the live channel table ----
  std::uint32_t NewChannelId();
  void Register(TVComm& channel, std::shared_ptr<ChannelCore> core);
  void Unregister(std::uint32_t id);
  std::shared_ptr<ChannelCore> FindChannel(std::uint32_t id) const;
  // The connected channel that answers a connect request from this peer for this channel number.
  std::shared_ptr<ChannelCore> FindAnswering(const IpxNode& peer, std::uint8_t channelNumber) const;

  // Sends a datagram from channel `id`'s socket: at once on the main thread, otherwise posted to it.
  // Dropped when the channel no longer exists, or the link is closing, by then.
  void Send(std::uint32_t id, std::span<const std::uint8_t> bytes, const IpxAddress& destination);

 private:
  struct Table {
    struct Entry {
      std::shared_ptr<ChannelCore> Core;
      TVComm* Channel;  // touched on the main thread only
    };
    mutable std::mutex Mutex;
    std::map<std::uint32_t, Entry> Entries;
    std::uint32_t NextId = 1;
    std::atomic<bool> Closing{false};
  };

  static void SendFromMainThread(const Table& table, std::uint32_t id, std::span<const std::uint8_t> bytes,
                                 const IpxAddress& destination);

  Services services_;
  platform::InterfaceAddress interface_;
  LinkTiming timing_;
  AutomaticSocketNumbers numbers_;
  IpxNode ownNode_;
  std::shared_ptr<Table> table_;
  mutable std::mutex handlerMutex_;
  UnknownRequestHandler unknownRequest_;
  std::unique_ptr<TVComm> global_;
};

}  // namespace kyt::console
