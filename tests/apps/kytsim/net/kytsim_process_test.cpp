// The kytsim program as the utility meets it: real sockets on loopback, a separate process.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

#include "kyt/kyt_wire.h"
#include "loopback_only.h"
#include "platform/qt/qt_udp_socket.h"
#include "qt_app_test.h"

namespace kyt {
namespace {

using platform::QtUdpSocket;
using platform::UdpEndpoint;
using platform::UdpSocket;

// The poll socket binds here, and both listeners send multicast through this interface.
constexpr Ipv4Address kLoopback{127, 0, 0, 1};
constexpr UdpEndpoint kGroup{kKytNodeGroup, kKytCommandPort};
const MacAddress kKyt2Mac{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01};
const MacAddress kKyt8Mac{0x02, 0x4B, 0x59, 0x80, 0x00, 0x02};
const MacAddress kUninitialisedMac{0x02, 0x4B, 0x59, 0x30, 0x00, 0x03};

// The latest reply heard from one MAC, with the endpoint it came from.
struct Heard {
  UdpEndpoint Source;
  KytStatusReply Reply;
};

// Listens to the node group and the announcement group as the utility does.
class KytsimProcessTest : public platform::QtAppTest {
 protected:
  void SetUp() override {
    if (!platform::OnlyLoopbackInterfaces()) GTEST_SKIP() << platform::kNeedsPrivateNetwork;
    ASSERT_TRUE(logDir_.isValid());
    Listen(groupSocket_, kKytNodeGroup, kKytCommandPort);
    Listen(announcementSocket_, kKytAnnouncementGroup, kKytAnnouncementPort);
    // Binds to a free port on loopback. Unicast polls go out from this socket, so their answers
    // come back to it and are counted apart from group traffic.
    ASSERT_TRUE(pollSocket_.Bind(kLoopback, 0)) << pollSocket_.ErrorText();
    pollSocket_.SetDatagramReadyHandler([this] { Collect(pollSocket_); });
  }

  void TearDown() override {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      process_.waitForFinished(5000);
    }
  }

  void Listen(QtUdpSocket& socket, Ipv4Address group, std::uint16_t port) {
    ASSERT_TRUE(socket.SetMulticastInterface(kLoopback)) << socket.ErrorText();
    // Binding to any address on the group's port lets the socket receive datagrams sent to the
    // group once it has joined.
    ASSERT_TRUE(socket.Bind(Ipv4Address::Any(), port)) << socket.ErrorText();
    ASSERT_TRUE(socket.JoinMulticastGroup(group)) << socket.ErrorText();
    socket.SetDatagramReadyHandler([this, &socket] { Collect(socket); });
  }

  void Collect(QtUdpSocket& socket) {
    UdpSocket::ReceiveBuffer buffer;
    // Reads until Receive returns nothing, since one ready signal can cover several datagrams.
    while (const auto received = socket.Receive(buffer)) {
      const std::span<const std::uint8_t> datagram(buffer.data(), received->Length);
      // Only the announcement socket is decoded for announcements; the other sockets are read for
      // status replies.
      if (&socket == &announcementSocket_) {
        if (const auto announcement = DecodeAnnouncement(datagram)) announced_.push_back(*announcement);
      } else if (auto reply = DecodeStatusReply(datagram)) {
        // Keyed by MAC, so each new reply replaces the last one and heard_ holds the latest name
        // and source.
        heard_[reply->Mac] = {received->Source, std::move(*reply)};
        // Only replies that arrive on the poll socket count as answers to a unicast poll.
        if (&socket == &pollSocket_) ++pollAnswers_;
      }
    }
  }

  void StartKytsim() {
    // One KYT2-10, one KYT8 and one uninitialised node, with a 100 ms interval, logging into the
    // temporary directory.
    process_.start(KYTSIM_PATH, {"--kyt2", "1", "--kyt8", "1", "--uninit", "1", "--interval", "100", "--log",
                                 LogPath()});
    ASSERT_TRUE(process_.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([this] { return ReadPastLine(process_, "ready"); }))
        << process_.readAllStandardError().toStdString();
  }

  void Send(const KytCommand& command, UdpEndpoint to) {
    // Sends from the poll socket, so a unicast answer comes back to it.
    ASSERT_TRUE(pollSocket_.SendTo(EncodeCommand(command), to)) << pollSocket_.ErrorText();
  }

  QString LogPath() const { return logDir_.filePath("kytsim.jsonl"); }

  QTemporaryDir logDir_;
  QProcess process_;
  QtUdpSocket groupSocket_;
  QtUdpSocket announcementSocket_;
  QtUdpSocket pollSocket_;
  std::map<MacAddress, Heard> heard_;
  std::vector<KytAnnouncement> announced_;
  int pollAnswers_ = 0;
};

TEST_F(KytsimProcessTest, NodesReplyAnswerAndApplyCommands) {
  StartKytsim();

  // Every model is heard from its own loopback address.
  ASSERT_TRUE(WaitFor([this] { return heard_.size() == 2 && !announced_.empty(); }));
  EXPECT_EQ(heard_[kKyt2Mac].Source, (UdpEndpoint{Ipv4Address(127, 0, 1, 1), kKytCommandPort}));
  EXPECT_EQ(heard_[kKyt2Mac].Reply.Type, KytMessageType::TwoPortStatus);
  EXPECT_EQ(heard_[kKyt8Mac].Source.Address, Ipv4Address(127, 0, 1, 2));
  EXPECT_EQ(heard_[kKyt8Mac].Reply.Type, KytMessageType::EightPortStatus);
  EXPECT_EQ(announced_.front().Mac, kUninitialisedMac);

  // A unicast poll is answered to the poller.
  Send(KytPoll{}, {Ipv4Address(127, 0, 1, 2), kKytCommandPort});
  // Exactly one answer on the poll socket shows that the poll was answered to the poller itself.
  ASSERT_TRUE(WaitFor([this] { return pollAnswers_ == 1; }));

  // A command to the group changes the addressed node, which then shows unsaved settings.
  Send(KytSetNameCommand{kKyt8Mac, "Renamed"}, kGroup);
  // The new name shows in the next reply heard from that MAC.
  ASSERT_TRUE(WaitFor([this] { return heard_[kKyt8Mac].Reply.Name == "Renamed"; }));

  // Set-IP to a loopback address moves the node there after its restart.
  const Ipv4Address moved(127, 0, 7, 7);
  Send(KytSetIpCommand{kKyt2Mac, moved, Ipv4Address(255, 0, 0, 0), 0}, kGroup);
  // Captures by reference because moved is a local; the wait ends when a reply arrives from the
  // new address.
  ASSERT_TRUE(WaitFor([&] { return heard_[kKyt2Mac].Source.Address == moved; }));
  EXPECT_EQ(heard_[kKyt2Mac].Reply.NodeIp, moved);

  QFile log(LogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const std::string lines = log.readAll().toStdString();
  // kytsim logs the group command it received and the unicast poll, each with the destination the
  // node saw.
  EXPECT_NE(lines.find(R"("to":"237.1.1.1:37895","length":40,"type":4,"mac":"02:4B:59:80:00:02")"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find(R"("to":"127.0.1.2:37895","length":4,"type":0)"), std::string::npos) << lines;
}

TEST_F(KytsimProcessTest, RefusesANonLoopbackBaseAddress) {
  process_.start(KYTSIM_PATH, {"--kyt2", "1", "--base-ip", "10.0.0.1"});
  ASSERT_TRUE(process_.waitForFinished(5000));
  EXPECT_EQ(process_.exitCode(), 2);
  EXPECT_NE(process_.readAllStandardError().toStdString().find("loopback"), std::string::npos);
}

}  // namespace
}  // namespace kyt
