#pragma once
// A connection to one console: a data channel (number 1, 546-byte slots) and a command channel
// (number 2, 30-byte slots) to the console's node, kept connected while the connection is wanted.
// It sends commands, strings, name pairs and streams, and reassembles the streams it receives.
//
// Threads. The object lives on the main thread like every tree object; its channels' workers, the
// ".DataReceive" worker and the ".StreamSend" worker run beside it. They touch only the atomics,
// the mailboxes and the reassembly (under its lock), and reach the object on the main thread only
// through posted tasks that first check that the object still exists. The events below are called
// on those workers. Destruction stops every worker first.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "console/console_link.h"
#include "console/console_payloads.h"
#include "console/stream_reassembly.h"
#include "console/vconn_comm.h"
#include "network_object/vornnet_object.h"

namespace kyt {

// The object above the connections that holds their link (the networks' collection).
class TConsoleLinkHost {
 public:
  virtual console::ConsoleLink* ConsoleLinkOf() = 0;

 protected:
  ~TConsoleLinkHost() = default;
};

class TNetConnection : public TVornnetObject {
 public:
  // Sends a whole stream; true when it had content.
  virtual bool SendStream(std::uint16_t kind, std::uint16_t extra, std::span<const std::uint8_t> stream,
                          std::uint32_t objectId) = 0;
};

class TWOXConnection : public TNetConnection, private console::ChannelStatusListener {
 public:
  static constexpr std::uint8_t kDataChannel = 1;
  static constexpr std::uint8_t kCommandChannel = 2;
  static constexpr std::uint16_t kDataSendSlots = 64;
  static constexpr std::uint16_t kCommandSendSlots = 20;
  static constexpr std::uint16_t kDataMailSlots = 254;
  static constexpr int kQueueAttempts = 5;
  static constexpr int kQueueTimeoutMs = 100;

  // Called on worker threads; set them before switching the connection on.
  struct Events {
    std::function<void(TWOXConnection&, bool connected)> OnStatus;
    std::function<void(TWOXConnection&, std::uint16_t kind, const console::CompletedStream&)> OnStream;
    std::function<void(TWOXConnection&, const console::Command&)> OnCommand;
    std::function<void(TWOXConnection&, const console::DataRecord&)> OnData;  // records not part of a stream
  };

  struct Counters {
    console::ChannelCounters Data;
    console::ChannelCounters Commands;
    std::uint64_t StreamsCompleted = 0;
  };

  TWOXConnection();
  ~TWOXConnection() override;
  void BeforeDestruction() override;

  void SetEvents(Events events) { events_ = std::move(events); }

  void SetPeerNode(const console::IpxNode& node) { peerNode_ = node; }
  const console::IpxNode& PeerNode() const { return peerNode_; }
  void SetNetworkNumber(std::uint8_t number) { networkNumber_ = number; }
  std::uint8_t NetworkNumber() const { return networkNumber_; }

  // Switches the connection on (channels created or resumed, connecting until connected) or off
  // (both channels disconnected and held down, partial streams dropped). On the main thread.
  void SetWanted(bool wanted);
  bool Wanted() const { return wanted_; }
  bool IsConnected() const { return isConnected_.load(); }
  std::uint32_t ConnectionNumber() const { return connectionNumber_; }
  Counters GetCounters() const;
  std::uint16_t LastObjectType() const { return lastObjectType_.load(); }
  // Clock milliseconds of the last object and of the peer's last fresh connect; none before the first.
  std::optional<std::int64_t> LastObjectMs() const;
  std::optional<std::int64_t> LastConnectMs() const;
  // True when the last object received was of this kind and came less than `seconds` ago.
  bool GetLastobjtype(std::uint16_t kind, double seconds) const;

  // Sending: each answers whether the packet went out (or was queued); nothing is sent unless the
  // channel is connected and knows the peer's channel.
  bool SendCommand(std::uint32_t command, std::uint16_t value1, std::uint16_t value2, std::uint32_t value3,
                   bool queued);
  bool SendData(std::uint32_t objectId, std::uint16_t kind, std::uint16_t extra, std::span<const std::uint8_t> payload,
                bool queued);
  bool SendString(std::uint32_t objectId, std::uint16_t kind, std::uint32_t value, const std::string& text,
                  std::uint16_t extra);
  bool SendGlobalPointer(std::uint32_t objectId, std::uint16_t kind, std::uint32_t value1, std::uint32_t value2,
                         const std::string& first, const std::string& second, std::uint16_t value3,
                         std::uint16_t extra);
  // Splits the stream into 490-byte chunks and hands them to ".StreamSend", which queues them one
  // by one (waiting for room as the peer acknowledges), so the main thread is never held up.
  bool SendStream(std::uint16_t kind, std::uint16_t extra, std::span<const std::uint8_t> stream,
                  std::uint32_t objectId) override;

  // The channels (null before the first switch-on); main thread.
  console::TVConnComm* DataChannel() const { return data_.get(); }
  console::TVConnComm* CommandChannel() const { return command_.get(); }

 protected:
  // The owning network is told to become active before the channels are made.
  virtual void ActivateNetwork() {}
  // Called on the main thread after IsConnected changed.
  virtual void ConnectionChanged() {}

 private:
  void SetChannelStatus(const console::ChannelStatus& status) override;
  console::ConsoleLink* Link();
  void CreateChannels(console::ConsoleLink& link);
  void StopChannels();
  void TellStatus(bool connected);
  bool DataRecordArrived(std::span<const std::uint8_t> packet);
  bool CommandArrived(std::span<const std::uint8_t> packet);
  void DataReceivePass();
  void StreamSendPass();
  void HandleRecord(std::span<const std::uint8_t> record);
  bool SendOn(console::TVConnComm* channel, std::span<const std::uint8_t> packet, bool queued);
  console::PacketHeader NextHeader(console::TVConnComm& channel, bool queued);

  console::IpxNode peerNode_{};
  std::uint8_t networkNumber_ = 0;
  bool wanted_ = false;
  std::uint16_t streamId_ = 0;
  std::uint32_t connectionNumber_ = 0;
  Events events_;
  console::LinkTiming timing_;
  // Noted from the link with the channels, before any worker starts.
  const platform::Clock* clock_ = nullptr;
  platform::Dispatcher* dispatcher_ = nullptr;

  std::atomic<bool> isConnected_{false};
  std::atomic<bool> dataUp_{false};
  std::atomic<bool> commandUp_{false};
  std::atomic<bool> shuttingDown_{false};
  std::atomic<std::uint16_t> lastObjectType_{0};
  std::atomic<std::int64_t> lastObjectMs_{-1};
  std::atomic<std::int64_t> lastConnectMs_{-1};
  std::atomic<std::uint64_t> streamsCompleted_{0};

  mutable std::mutex reassemblyMutex_;
  console::StreamReassembly reassembly_;

  mutable std::mutex outboxMutex_;
  std::condition_variable outboxChanged_;
  struct OutgoingChunk {
    std::uint16_t Kind = 0;
    std::uint16_t Extra = 0;
    std::uint32_t ObjectId = 0;
    std::array<std::uint8_t, console::kChunkPayloadSize> Payload{};
  };
  std::deque<OutgoingChunk> outbox_;  // stream chunks waiting to be queued

  // Owned in this order: the link's table must not hold the channels' handlers past them.
  std::unique_ptr<TVMailBox> dataMail_;
  std::unique_ptr<console::TVConnComm> data_;
  std::unique_ptr<console::TVConnComm> command_;
  TStopSignal stop_;
  std::unique_ptr<TVThread> dataWorker_;
  std::unique_ptr<TVThread> streamWorker_;
  // Posted tasks hold it weakly: once it is gone they leave the object alone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kyt
