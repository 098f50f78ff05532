#pragma once
// One channel of the console link: a socket, a receive mailbox and the ".AutoReceive" worker that
// hands each received packet to the channel's handler.
//
// The socket lives on the main thread. Its ready handler copies every datagram, with its real
// length and sender, into the receive mailbox without waiting (a full mailbox drops the datagram
// and counts it); the worker takes them out and runs the handler on its own thread. Sends go
// through ConsoleLink::Send. Destroying the channel (on the main thread) stops its workers first;
// none of them blocks longer than LinkTiming::StopCheckMs, so destruction never deadlocks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "console/channel_core.h"
#include "console/console_link.h"
#include "console/vipx_socket.h"
#include "console/worker_waits.h"
#include "notify/mailbox.h"
#include "notify/vthread.h"

namespace kyt::console {

class TVComm {
 public:
  // Handles one received packet on the receive worker; answers whether it was taken.
  using ReceiveEvent = std::function<bool(std::span<const std::uint8_t> packet, const IpxAddress& sender)>;

  struct Settings {
    std::string Name;                         // at most 30 characters are kept
    std::size_t SlotSize = 0;                 // largest packet; also the socket's buffer size
    std::uint16_t SendSlots = 0;              // send-ahead mailbox (connected channels)
    std::optional<IpxNode> PeerNode;          // none: the broadcast node
    std::uint16_t DestinationSocket = 0;
    std::optional<std::uint16_t> FixedSocket; // none: the next automatic number
    bool Broadcast = false;
    std::uint8_t ChannelNumber = 0;           // connected channels: 1 data, 2 commands
  };

  static constexpr std::size_t kMaxNameLength = 30;
  // Datagrams waiting for the receive worker.
  static constexpr std::uint16_t kReceiveSlots = 64;

  // Opens the socket (see Opened and Socket().ErrorText() for failure) and joins the live table.
  TVComm(ConsoleLink& link, Settings settings);
  virtual ~TVComm();
  TVComm(const TVComm&) = delete;
  TVComm& operator=(const TVComm&) = delete;

  // Binds the handler (replacing any earlier one) and starts ".AutoReceive" when the socket is open.
  void SetReceiveEvent(ReceiveEvent event);

  bool Opened() const { return socket_.Opened(); }
  const std::string& Name() const { return name_; }
  std::size_t SlotSize() const { return slotSize_; }
  std::uint32_t Id() const { return core_->Id; }
  std::uint8_t ChannelNumber() const { return core_->ChannelNumber; }
  const IpxNode& PeerNode() const { return core_->PeerNode; }
  IpxNode OwnNode() const { return socket_.OwnAddress().Node; }
  ChannelCounters Counters() const { return core_->Counters(); }
  // Main thread only.
  TVIPXSocket& Socket() { return socket_; }
  const TVIPXSocket& Socket() const { return socket_; }

  // Sends at once to the peer address (from any thread).
  void SendNow(std::span<const std::uint8_t> packet);
  // Sends to this channel's peer address with another node and socket (0: the peer's socket).
  void SendTo(std::span<const std::uint8_t> packet, const IpxNode& node, std::uint16_t socket);

 protected:
  // Runs on the receive worker for each packet, with its real length.
  virtual void HandlePacket(std::span<const std::uint8_t> packet, const IpxAddress& sender);
  bool CallReceiveEvent(std::span<const std::uint8_t> packet, const IpxAddress& sender);

  // Stops every worker of the channel: derived channels call it first in their destructor.
  void StopWorkers();
  void StartReceiveWorker();
  std::unique_ptr<TVThread> MakeWorker(const std::string& suffix, std::function<void()> pass);
  // How every worker pass begins: false (after a stop-check pause) while the link closes, or when
  // `gate` stays shut for a stop check; true when the pass may go on.
  bool PassMayRun(RunGate& gate);

  ConsoleLink& link_;
  std::shared_ptr<ChannelCore> core_;
  TStopSignal stop_;
  RunGate receiveGate_{true};
  // How long the receive worker waits for a packet in one go; a channel whose receive gate can
  // close shortens it, so that a closed gate takes effect soon.
  int receiveWaitMs_;

 private:
  void TakeWaitingDatagrams();
  void ReceivePass();

  const std::string name_;
  const std::size_t slotSize_;
  TVIPXSocket socket_;
  TVMailBox received_;
  std::vector<std::uint8_t> record_;         // main thread: the slot being filled
  std::vector<std::uint8_t> workerRecord_;   // receive worker: the slot taken
  std::mutex eventMutex_;
  ReceiveEvent receiveEvent_;
  std::unique_ptr<TVThread> receiveWorker_;
};

}  // namespace kyt::console
