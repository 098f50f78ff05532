/*
 * Tests TVConnComm channels, each bound to a ConsoleLink from a LinkRig and aimed at a peer node.
 * ConnectPair makes a channel on each side, installs an Inbox receive event on B, starts both and
 * waits until each reports Connected. DataPacket builds packets with the sending channel's own
 * header, and QueueSend queues them. The tests follow them through the channels' counters and the
 * fake network's sent log. Other cases drive the global channel directly with connect requests and
 * replies.
 */
#include "console/vconn_comm.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "console/global_channel.h"
#include "link_rig.h"

namespace kyt::test {
namespace {

using console::ChannelCounters;
using console::ConsoleLink;
using console::IpxAddress;
using console::TVConnComm;
using Bytes = std::vector<std::uint8_t>;

// Every queued packet must be exactly this many bytes.
constexpr std::size_t kSlot = 40;
constexpr std::uint8_t kAddressA = 2;
constexpr std::uint8_t kAddressB = 3;

TVConnComm::Settings ChannelSettings(std::uint8_t peer, std::uint8_t channelNumber = 1) {
  TVConnComm::Settings settings;
  settings.Name = "Test";
  settings.SlotSize = kSlot;
  settings.SendSlots = 8;
  settings.PeerNode = TestNode(peer);
  settings.ChannelNumber = channelNumber;
  return settings;
}

// A data packet of the slot size with this sequence, linked as `channel` sends it.
Bytes DataPacket(TVConnComm& channel, std::uint8_t marker) {
  // The whole packet is filled with the marker first. The header then overwrites the start, so the
  // marker remains in the rest.
  Bytes packet(kSlot, marker);
  const auto header = console::EncodeHeader(
      {channel.NextSequence(), channel.LinkId(), 0, channel.PeerChannel(), channel.OwnNode()});
  std::copy(header.begin(), header.end(), packet.begin());
  return packet;
}

// What a receive event was given, safe to read from the test thread.
class Inbox {
 public:
  // Answers `accept` for each packet, after noting it.
  TVConnComm::ReceiveEvent Event(std::function<bool(int)> accept = [](int) { return true; }) {
    // The call number passed to accept is the count of packets seen so far, starting at 1, so a
    // rule can refuse just the first delivery.
    return [this, accept](std::span<const std::uint8_t> packet, const IpxAddress&) {
      std::lock_guard lock(mutex_);
      packets_.emplace_back(packet.begin(), packet.end());
      return accept(static_cast<int>(packets_.size()));
    };
  }
  std::vector<Bytes> Packets() const {
    std::lock_guard lock(mutex_);
    return packets_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Bytes> packets_;
};

class ConnCommTest : public ::testing::Test {
 protected:
  // Two endpoints, each with a channel to the other, connecting both ways.
  void ConnectPair(Inbox& inboxB, std::function<bool(int)> acceptB = [](int) { return true; }) {
    a_ = std::make_unique<TVConnComm>(*linkA_, ChannelSettings(kAddressB), nullptr);
    b_ = std::make_unique<TVConnComm>(*linkB_, ChannelSettings(kAddressA), nullptr);
    b_->SetReceiveEvent(inboxB.Event(std::move(acceptB)));
    a_->StartAuto();
    b_->StartAuto();
    ASSERT_TRUE(rig_.Pump([&] { return a_->Connected() && b_->Connected(); }));
  }

  bool PumpUntilSent(TVConnComm& channel, std::uint64_t count) {
    return rig_.Pump([&] { return channel.Counters().Sent >= count; });
  }

  LinkRig rig_;
  std::unique_ptr<ConsoleLink> linkA_ = rig_.MakeLink(kAddressA);
  std::unique_ptr<ConsoleLink> linkB_ = rig_.MakeLink(kAddressB);
  std::unique_ptr<TVConnComm> a_;
  std::unique_ptr<TVConnComm> b_;
};

TEST_F(ConnCommTest, ConnectsLearnsThePeerAndDeliversAcknowledgedPacketsOnce) {
  Inbox inbox;
  ConnectPair(inbox);
  // A's link id is its own id, and its peer channel is B's id, learned while connecting.
  EXPECT_EQ(a_->LinkId(), a_->Id());
  EXPECT_EQ(a_->PeerChannel(), b_->Id());

  const Bytes packet = DataPacket(*a_, 0x5A);
  ASSERT_TRUE(a_->QueueSend(packet, 5, 100));
  ASSERT_TRUE(PumpUntilSent(*a_, 1));
  ASSERT_EQ(inbox.Packets().size(), 1u);
  EXPECT_EQ(inbox.Packets()[0], packet) << "delivered with its real length";

  // The same packet again, as when an acknowledgement was lost: acknowledged, not delivered.
  rig_.Network().ClearSentLog();
  // The identical bytes are injected again at B's socket, from A's address.
  rig_.Network().Inject({{platform::Ipv4Address(10, 0, 0, kAddressA), b_->Socket().OwnAddress().Socket},
                         {platform::Ipv4Address(10, 0, 0, kAddressB), b_->Socket().OwnAddress().Socket},
                         packet});
  // B counts a duplicate and still answers it, sending an acknowledgement to the global channel
  // socket.
  ASSERT_TRUE(rig_.Pump([&] { return b_->Counters().Duplicates == 1; }));
  ASSERT_TRUE(rig_.Pump([&] { return !rig_.Network().SentLog().empty(); }));
  const auto ack = console::DecodeReply(rig_.Network().SentLog().back().Bytes);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->Type, static_cast<std::uint8_t>(console::PacketType::Acknowledgement));
  EXPECT_EQ(rig_.Network().SentLog().back().Destination.Port, console::kGlobalChannelSocket);
  // Neither the inbox nor B's accepted count moved.
  EXPECT_EQ(inbox.Packets().size(), 1u);
  EXPECT_EQ(b_->Counters().Accepted, 1u);
}

TEST_F(ConnCommTest, ARefusedPacketCountsAsFailureAndIsSentAgain) {
  Inbox inbox;
  // B refuses only the first delivery.
  ConnectPair(inbox, [](int call) { return call > 1; });
  ASSERT_TRUE(a_->QueueSend(DataPacket(*a_, 1), 5, 100));
  ASSERT_TRUE(PumpUntilSent(*a_, 1));
  // One refusal counts as a failure on both sides. The resent packet is then accepted, and Sent
  // reaches 1.
  EXPECT_EQ(a_->Counters().Failed, 1u);
  EXPECT_EQ(inbox.Packets().size(), 2u) << "the refused packet is delivered when it comes again";
  EXPECT_EQ(b_->Counters().Accepted, 1u);
  EXPECT_EQ(b_->Counters().Failed, 1u);
}

TEST_F(ConnCommTest, LosingThePeerDisconnectsAndReconnectsWhenItReturns) {
  Inbox inbox;
  ConnectPair(inbox);
  b_.reset();
  ASSERT_TRUE(a_->QueueSend(DataPacket(*a_, 2), 5, 100));
  ASSERT_TRUE(rig_.Pump([&] { return !a_->Connected(); }));
  // With B gone, A fails exactly FastTiming().Attempts times before it drops the connection.
  EXPECT_EQ(a_->Counters().Failed, static_cast<std::uint64_t>(FastTiming().Attempts));

  // A new B on the same link reconnects with the A still running, and sends go through again.
  b_ = std::make_unique<TVConnComm>(*linkB_, ChannelSettings(kAddressA), nullptr);
  b_->SetReceiveEvent(inbox.Event());
  b_->StartAuto();
  ASSERT_TRUE(rig_.Pump([&] { return a_->Connected() && b_->Connected(); }));
  ASSERT_TRUE(a_->QueueSend(DataPacket(*a_, 3), 5, 100));
  ASSERT_TRUE(PumpUntilSent(*a_, 1));
}

TEST_F(ConnCommTest, QueueingAPacketOfAnotherSizeFails) {
  a_ = std::make_unique<TVConnComm>(*linkA_, ChannelSettings(kAddressB), nullptr);
  const Bytes shorter(kSlot - 1);
  try {
    a_->QueueSend(shorter, 1, 0);
    FAIL() << "no error";
  } catch (const std::length_error& error) {
    EXPECT_STREQ(error.what(), "SendFromMailbox error - ASize <> SlotSize");
  }
}

TEST_F(ConnCommTest, ASecondAutomaticChannelStepsOverATakenNumber) {
  // The first automatic socket number is taken, so the channel binds the next one.
  rig_.Network().RefuseBinds(console::kFirstAutomaticSocket);
  a_ = std::make_unique<TVConnComm>(*linkA_, ChannelSettings(kAddressB), nullptr);
  EXPECT_EQ(a_->Socket().OwnAddress().Socket, console::kFirstAutomaticSocket + 1);
}

TEST_F(ConnCommTest, AConnectRequestIsAnsweredOnlyWhenItNamesThisEndpoint) {
  b_ = std::make_unique<TVConnComm>(*linkB_, ChannelSettings(kAddressA), nullptr);
  linkB_->Global();
  struct Case {
    std::uint8_t Target;
    bool Answered;
  };
  for (const Case& c : {Case{9, false}, Case{kAddressB, true}}) {
    rig_.Network().ClearSentLog();
    // The request carries link id 77 and the target node. Only B's own node should draw a reply.
    const auto request = console::EncodeConnectRequest({77, TestNode(c.Target), 1});
    rig_.Network().Inject({{platform::Ipv4Address(10, 0, 0, kAddressA), console::kGlobalChannelSocket},
                           {LinkRig::kBroadcast, console::kGlobalChannelSocket},
                           {request.begin(), request.end()}});
    // Pumps for at most 300 ms, which bounds the case that expects no reply.
    const bool answered = rig_.Pump([&] { return !rig_.Network().SentLog().empty(); }, std::chrono::milliseconds(300));
    EXPECT_EQ(answered, c.Answered) << int{c.Target};
    if (answered) {
      const auto reply = console::DecodeReply(rig_.Network().SentLog().back().Bytes);
      ASSERT_TRUE(reply);
      // The reply echoes the request's link id, names B's channel and leaves from B's own socket.
      EXPECT_EQ(reply->LinkId, 77u);
      EXPECT_EQ(reply->Channel, b_->Id());
      EXPECT_EQ(rig_.Network().SentLog().back().Source.Port, b_->Socket().OwnAddress().Socket);
    }
  }
}

TEST_F(ConnCommTest, RepliesNamingNoLiveChannelOrTooShortAreDropped) {
  linkA_->Global();
  // A reply naming channel 999, which no channel on link A has, is not handled. Neither is an
  // 11-byte reply, one byte short of 12.
  const auto reply = console::EncodeReply({1, 999, 2, 5});
  const IpxAddress sender{0, TestNode(kAddressB), console::kGlobalChannelSocket};
  EXPECT_FALSE(console::HandleGlobalPacket(*linkA_, reply, sender));
  EXPECT_FALSE(console::HandleGlobalPacket(*linkA_, std::span(reply).first(11), sender));
}

TEST_F(ConnCommTest, DestroyingChannelsWhileTheirWorkersWaitReturnsPromptly) {
  // Default timing uses the full reply wait instead of the rig's fast timing.
  auto link = rig_.MakeLink(4, console::LinkTiming{});  // the protocol's own 2-second waits
  auto channel = std::make_unique<TVConnComm>(*link, ChannelSettings(kAddressB), nullptr);
  channel->StartAuto();
  rig_.Pump([] { return false; }, std::chrono::milliseconds(30));  // the connect worker now waits for a reply
  const auto start = std::chrono::steady_clock::now();
  channel.reset();
  link.reset();
  // Destroying both must take less than one reply wait, so the waiting worker has to be woken
  // rather than left to time out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(console::LinkTiming{}.ReplyWaitMs))
      << "a worker sat out its reply wait";
}

}  // namespace
}  // namespace kyt::test
