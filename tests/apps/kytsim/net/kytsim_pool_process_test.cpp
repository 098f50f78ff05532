// A node entered by address, simulated by the kytsim program, receiving DMX from the node
// collection through the pool protocol: real sockets on loopback, the node in a separate process.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "connections/register_connections.h"
#include "dmx/dmx_area.h"
#include "ethernet_dmx/register_ethernet_dmx.h"
#include "kyt/kyt_boxes.h"
#include "kyt/kyt_pool_link.h"
#include "kyt/register_kyt.h"
#include "loopback_only.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/steady_clock.h"
#include "qt_app_test.h"

namespace kyt {
namespace {

// The address of kytsim's first node; Unicast() keeps only log lines sent to this address.
constexpr Ipv4Address kNode{127, 0, 1, 1};

// The pool datagrams kytsim logged for its node, from its log file.
struct Logged {
  std::int64_t TimeMs = 0;
  int Type = 0;
  int Offset = 0;
  int Count = 0;
  std::string Slots;  // the text of the slot list
};

// Reads the integer that follows "name": in one log line; the offset skips the two quotes and the
// colon, and a missing key gives -1.
int Field(const std::string& line, const std::string& name) {
  const std::size_t at = line.find("\"" + name + "\":");
  return at == std::string::npos ? -1 : std::stoi(line.substr(at + name.size() + 3));
}

class KytsimPoolProcessTest : public platform::QtAppTest {
 protected:
  void SetUp() override {
    if (!platform::OnlyLoopbackInterfaces()) GTEST_SKIP() << platform::kNeedsPrivateNetwork;
    ASSERT_TRUE(logDir_.isValid());
    RegisterConnectionTypes();
    RegisterKytTypes();
    RegisterEthernetDmxTypes();
    // Port 1 of the node: DMX Out on pool group 3, universe 7.
    process_.start(KYTSIM_PATH, {"--kyt2", "1", "--port", "1:1:2:3:7", "--interval", "100", "--log", LogPath()});
    ASSERT_TRUE(process_.waitForStarted(5000));
    // The collection starts only after kytsim has printed "ready"; on a timeout the assertion
    // shows kytsim's error output.
    ASSERT_TRUE(WaitFor([this] { return ReadPastLine(process_, "ready"); })) << process_.readAllStandardError().toStdString();

    // The clock is attached before Start, and the pool is opened on the same socket factory as the
    // collection.
    boxes_->SetClock(&clock_);
    boxes_->Start(TKytNetwork{&sockets_, &timers_, std::nullopt});
    ASSERT_TRUE(boxes_->Started());
    pool_->SetNetwork(TEtherNetwork{&sockets_, std::nullopt});
    pool_->Open();
    ASSERT_TRUE(pool_->IsOpen());
    // The node is entered by address, not heard by multicast, so it is polled at kNode.
    node_ = boxes_->AddPredefinedNode();
    boxes_->SetPredefinedAddress(*node_, kNode);
    // Polled once a second; its reply tells that port 1 is a DMX output on the pool.
    ASSERT_TRUE(WaitFor([this] { return node_->SettingsReceived(); }));
    node_->OutArea()->SetBlockEnabled(0, true);
    // Levels rise by one every 32 slots: slots 0 to 31 are 0, 32 to 63 are 1, and 480 to 511 are
    // 15, so a logged slice shows where it came from.
    for (std::size_t i = 0; i < levels_.size(); ++i) levels_[i] = static_cast<std::uint8_t>(i / 32);
    // Block 0 is enabled before the write, and the levels are in place before any test links the
    // pool.
    node_->OutArea()->Block(0)->WriteRange(levels_, 0, false);
  }

  void TearDown() override {
    // The pool is detached from the link before kytsim is stopped.
    link_.Link(nullptr);
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      process_.waitForFinished(5000);
    }
  }

  QString LogPath() const { return logDir_.filePath("kytsim.jsonl"); }

  // What kytsim logged as sent to its node by unicast.
  std::vector<Logged> Unicast() const {
    QFile file(LogPath());
    std::vector<Logged> logged;
    // A missing log file gives an empty list, which the WaitFor calls treat as nothing sent yet.
    if (!file.open(QIODevice::ReadOnly)) return logged;
    for (const QByteArray& bytes : file.readAll().split('\n')) {
      const std::string line = bytes.toStdString();
      // Skips every line not addressed to the node on port 37900, including lines sent to a group.
      if (line.find("\"to\":\"127.0.1.1:37900\"") == std::string::npos) continue;
      const std::size_t list = line.find("\"slots\":[");
      // The slot text starts 9 characters past the match, after "slots":[, and stops before the
      // last two characters, the closing "]}".
      logged.push_back({Field(line, "timeMs"), Field(line, "type"), Field(line, "offset"), Field(line, "count"),
                        line.substr(list + 9, line.size() - list - 11)});
    }
    return logged;
  }

  // Joins levels_[first] to levels_[first + count - 1] with commas, as the log writes a slot list;
  // SlotsText(9, 11) covers slots 9 to 19.
  std::string SlotsText(std::size_t first, std::size_t count) const {
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) text += (i > first ? "," : "") + std::to_string(levels_[i]);
    return text;
  }

  QTemporaryDir logDir_;
  QProcess process_;
  platform::QtUdpSocketFactory sockets_;
  platform::QtTimerFactory timers_;
  platform::SteadyClock clock_;
  Owned<TKytBoxes> boxes_ = MakeOwned<TKytBoxes>();
  Owned<TVornPoolProtocol> pool_ = MakeOwned<TVornPoolProtocol>();
  // Built from *boxes_, so boxes_ must stay declared before link_.
  TKytPoolLink link_{*boxes_, timers_};
  TKytBox* node_ = nullptr;
  std::array<std::uint8_t, 512> levels_{};
};

TEST_F(KytsimPoolProcessTest, WholeRangeArrivesAsWholeUniverses) {
  // The range 1 to 512 covers the whole universe, so it goes out whole, with offset 0 and 512
  // slots.
  boxes_->SetPredefinedRanges(*node_, {1, 512}, {1, 512});
  link_.Link(pool_.get());
  ASSERT_TRUE(WaitFor([this] { return !Unicast().empty(); }));
  const Logged first = Unicast().front();
  EXPECT_EQ(first.Type, 10) << "compressed: kytsim's firmware takes it";
  EXPECT_EQ(first.Offset, 0);
  EXPECT_EQ(first.Count, 512);
  EXPECT_EQ(first.Slots, SlotsText(0, 512));
}

TEST_F(KytsimPoolProcessTest, PartRangeArrivesAsItsSlotsAndAgainAfterFourSecondsWithoutChange) {
  // Slots 10 to 20, counted from 1 and inclusive, go out as offset 9 and count 11.
  boxes_->SetPredefinedRanges(*node_, {10, 20}, {1, 512});
  link_.Link(pool_.get());
  ASSERT_TRUE(WaitFor([this] { return !Unicast().empty(); }));
  const Logged first = Unicast().front();
  EXPECT_EQ(first.Type, 9);
  EXPECT_EQ(first.Offset, 9);
  EXPECT_EQ(first.Count, 11);
  EXPECT_EQ(first.Slots, SlotsText(9, 11));
  ASSERT_TRUE(WaitFor([this] { return Unicast().size() >= 2; }));
  const Logged again = Unicast()[1];
  // 3900 ms rather than 4000 ms leaves room for timing jitter between two real processes.
  EXPECT_GE(again.TimeMs - first.TimeMs, 3'900);
  EXPECT_EQ(again.Slots, first.Slots);
}

}  // namespace
}  // namespace kyt
