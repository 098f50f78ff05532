#pragma once
// A connected channel: it connects to its peer's channel of the same number through the global
// channel, numbers its packets, sends queued packets one at a time until acknowledged, and
// acknowledges the peer's packets, delivering a repeated one only once.
//
// Workers: ".AutoReceive" (received packets), ".AutoConnect" (connects, then suspends itself) and
// ".AutoSend" (the send-ahead mailbox; suspended while not connected). A packet that is not
// acknowledged after every attempt means the peer is gone: the channel disconnects and starts
// connecting again, so its connection goes down and comes back when the peer returns.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

#include "console/vcomm.h"

namespace kyt::console {

class TVConnComm final : public TVComm {
 public:
  // `listener` (may be null) is told of every change of Connected; it must outlive the channel.
  // The receive event (SetReceiveEvent) gets each data packet whole, header included.
  TVConnComm(ConsoleLink& link, Settings settings, ChannelStatusListener* listener);
  ~TVConnComm() override;

  // Starts ".AutoSend" and ".AutoConnect".
  void StartAuto();

  // Puts the packet into the send-ahead mailbox, waiting up to timeoutMs for room, and while the
  // mailbox stays full and the channel is connected tries again every 10 ms, `attempts` times in
  // all. Answers whether it was queued. A packet of another size than the slot size throws
  // std::length_error "SendFromMailbox error - ASize <> SlotSize".
  bool QueueSend(std::span<const std::uint8_t> packet, int attempts, int timeoutMs);

  // Connects: up to LinkTiming::Attempts connect requests, each waiting ReplyWaitMs for the reply.
  // Blocks; run on a worker. std::logic_error "Error: TVComm tries to connect with invalid CHANNEL"
  // on channel number 0.
  bool Connect();
  // Connected off, the receive worker suspended, the peer's link id forgotten.
  void Disconnect();
  // Stops sending and connects again (also after Hold).
  void Pause();
  // Disconnects and stays down: no connecting, no sending, until Pause.
  void Hold();

  bool Connected() const { return core_->Connected.load(); }
  std::uint32_t PeerChannel() const { return core_->PeerChannel.load(); }
  std::uint32_t LinkId() const { return core_->LinkId.load(); }
  std::uint16_t NextSequence();

 protected:
  void HandlePacket(std::span<const std::uint8_t> packet, const IpxAddress& sender) override;

 private:
  void SetConnected(bool connected);
  void Acknowledge(std::uint16_t sequence, std::uint32_t linkId, PacketType type);
  void ConnectPass();
  void SendPass();
  // Sends one queued packet until it is acknowledged; false when every attempt failed.
  bool SendUntilAcknowledged(std::span<const std::uint8_t> packet);
  void EmptyControl();

  using ControlSlot = std::array<std::uint8_t, ChannelCore::kControlSlotSize>;

  TVComm& global_;
  // Pause and Hold, and a connect pass that ends, change both gates together under this lock;
  // the generation tells a pass that a Pause or Hold came while it ran.
  std::mutex gateMutex_;
  std::uint64_t gateGeneration_ = 0;
  RunGate connectGate_{true};
  RunGate sendGate_{false};
  TVMailBox sendAhead_;
  std::vector<std::uint8_t> sendBuffer_;  // send worker
  std::mutex connectMutex_;               // one connect at a time
  std::atomic<std::uint16_t> sequence_{0};
  std::atomic<bool> held_{false};
  std::unique_ptr<TVThread> connectWorker_;
  std::unique_ptr<TVThread> sendWorker_;
};

}  // namespace kyt::console
