// The console link against consolesim in its own process, on real sockets on loopback: connect
// both channels, exchange commands, strings, name pairs and streams both ways, lose the console
// mid-stream and get it back when it restarts; and kytctl console list beside it.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <vector>

#include "console/console_link.h"
#include "console/console_payloads.h"
#include "consoles/register_consoles.h"
#include "consoles/tamblo_networks.h"
#include "loopback_only.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/steady_clock.h"
#include "qt_app_test.h"

namespace kyt {
namespace {

// Runs consolesim as a child process on loopback sockets against a ConsoleLink and TTambloNetworks
// built in this process, and checks traffic in both directions through consolesim's JSON-lines log
// and through what arrives here. SetUp builds the link and the networks object before any
// consolesim is started. The stream callback and the mail callback record what comes back, in
// streams_ under mutex_ and in the atomic mail_. Each test waits with WaitFor for the console to
// be announced, then connected, then for log lines to appear. TearDown kills consolesim first and
// then releases the networks object and the link, in that order.
constexpr std::uint8_t kNetwork = 1;
const platform::Ipv4Address kConsoleAddress(127, 0, 2, 1);
// The node this side expects consolesim to announce itself as, derived from 127.0.2.1.
const console::IpxNode kConsoleNode = console::NodeOfIpv4(kConsoleAddress);
// The command number that asks consolesim for a stream and its mail records.
constexpr std::uint32_t kStreamRequest = 100;
// 100 KiB, which is 102400 bytes. It is used both for the stream sent and for the size of the
// stream requested back.
constexpr std::size_t kStreamSize = 100 * 1024;
constexpr std::uint16_t kMailKind = 200;
// The number of mail records of kind kMailKind expected after the stream request.
constexpr int kMailRecords = 3;

// Shorter waits on our side, so a lost console is noticed in about a second.
console::LinkTiming QuickTiming() {
  console::LinkTiming timing;
  timing.ReplyWaitMs = 200;
  timing.ConnectRetryMs = 100;
  return timing;
}

class ConsolesimProcessTest : public platform::QtAppTest {
 protected:
  void SetUp() override {
    // These tests use real sockets, so they are skipped unless OnlyLoopbackInterfaces reports that
    // only loopback interfaces are present.
    if (!platform::OnlyLoopbackInterfaces()) GTEST_SKIP() << platform::kNeedsPrivateNetwork;
    ASSERT_TRUE(logDir_.isValid());
    RegisterConsoleTypes();
    link_ = std::make_unique<console::ConsoleLink>(
        console::ConsoleLink::Services{sockets_, dispatcher_, clock_},
        platform::InterfaceAddress{platform::Ipv4Address(127, 0, 0, 1), platform::Ipv4Address(255, 0, 0, 0),
                                   std::nullopt, true},
        QuickTiming());
    networks_ = MakeOwned<TTambloNetworks>();
    // The clock is set before Start, so the networks object has it from the beginning.
    networks_->SetClock(&clock_);
    TWOXConnection::Events events;
    events.OnStream = [this](TWOXConnection&, std::uint16_t, const console::CompletedStream& stream) {
      std::lock_guard lock(mutex_);
      // The stream's bytes are copied under the lock, because StreamsReceived and the test body
      // read streams_ under the same mutex.
      streams_.push_back(stream.Data);
    };
    networks_->SetNewConsoles(events, true);
    networks_->SetNewNetworksMail([this](TTambloNetwork&, std::span<const std::uint8_t> record) {
      // Only records that decode and have kind kMailKind are counted; anything else is ignored.
      if (const auto mail = console::DecodeDataRecord(record); mail && mail->Fields.Kind == kMailKind) ++mail_;
    });
    networks_->Start(*link_, {kNetwork});
  }

  void TearDown() override {
    // consolesim is killed before the networks object goes, and networks_ is released before
    // link_, because Start was given *link_.
    StopConsolesim();
    networks_.reset();
    link_.reset();
  }

  void StartConsolesim() {
    // The value given to --network matches kNetwork, and the log path points into the temporary
    // directory so that Logged can read it.
    process_.start(CONSOLESIM_PATH, {"--network", "1", "--interval", "200", "--log", LogPath()});
    ASSERT_TRUE(process_.waitForStarted(5000));
    // consolesim is ready once it prints the line "ready". On a timeout, its stderr is shown in
    // the failure message.
    ASSERT_TRUE(WaitFor([this] { return ReadPastLine(process_, "ready"); }))
        << process_.readAllStandardError().toStdString();
  }

  void StopConsolesim() {
    // Does nothing when consolesim is not running, so TearDown is harmless after a test has
    // already stopped it.
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }

  // The log lines of consolesim's events of this kind, with the value given.
  bool Logged(const std::string& event, std::uint64_t value) {
    // The whole log is read again on every call. A log that does not exist yet simply counts as
    // not logged.
    QFile file(LogPath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The event is matched with its trailing comma and the value with its closing brace, so
    // Logged("command", 7) matches "value":7} but not "value":70}.
    const QByteArray wanted =
        QByteArray::fromStdString("\"event\":\"" + event + "\",") ;
    const QByteArray withValue = QByteArray::fromStdString("\"value\":" + std::to_string(value) + "}");
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line.contains(wanted) && line.contains(withValue)) return true;
    }
    return false;
  }

  // Returns null until the console has been heard announcing itself.
  TTambloConn* Console() { return networks_->FindConn(kConsoleNode); }
  bool ConsoleConnected() { return Console() && Console()->IsConnected(); }
  std::size_t StreamsReceived() {
    std::lock_guard lock(mutex_);
    return streams_.size();
  }

  QString LogPath() const { return logDir_.filePath("consolesim.jsonl"); }

  QTemporaryDir logDir_;
  QProcess process_;
  platform::QtUdpSocketFactory sockets_;
  platform::QtDispatcher dispatcher_;
  platform::SteadyClock clock_;
  std::unique_ptr<console::ConsoleLink> link_;
  Owned<TTambloNetworks> networks_;
  std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> streams_;
  std::atomic<int> mail_{0};
};

TEST_F(ConsolesimProcessTest, ExchangesEverythingBothWaysAndSurvivesARestart) {
  StartConsolesim();
  ASSERT_TRUE(WaitFor([this] { return Console() != nullptr; })) << "no announcement heard";
  // The caption the console announced itself with.
  EXPECT_EQ(Console()->GetCaption(), "Desk 1 as Server");
  ASSERT_TRUE(WaitFor([this] { return ConsoleConnected(); }));

  TTambloConn& console = *Console();
  EXPECT_TRUE(console.SendCommand(7, 1, 2, 3, true));
  EXPECT_TRUE(console.SendString(1, 100, 5, "Cue 1", 0));
  EXPECT_TRUE(console.SendGlobalPointer(1, 101, 1, 2, "Left", "Right", 3, 0));
  std::vector<std::uint8_t> stream(kStreamSize);
  // Fills the stream with i * 13 truncated to one byte, so the content is not uniform.
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i * 13);
  EXPECT_TRUE(console.SendStream(5, 0, stream, 1));
  // consolesim logs the command by its number and each data send by its second argument, 100 and
  // 101.
  ASSERT_TRUE(WaitFor([this] { return Logged("command", 7) && Logged("data", 100) && Logged("data", 101); }));
  ASSERT_TRUE(WaitFor([this] { return Logged("stream", kStreamSize); }));

  // The console's stream and its mail come back on request.
  EXPECT_TRUE(console.SendCommand(kStreamRequest, 0, 0, kStreamSize, true));
  ASSERT_TRUE(WaitFor([this] { return StreamsReceived() == 1 && mail_.load() == kMailRecords; }));
  {
    std::lock_guard lock(mutex_);
    ASSERT_EQ(streams_[0].size(), kStreamSize);
    // Byte 1000 of the returned stream must be 1000 % 251, which is 247.
    EXPECT_EQ(streams_[0][1000], 1000 % 251);
  }

  // Killed in the middle of a stream: the connection goes down, and comes back with the console.
  EXPECT_TRUE(console.SendStream(5, 0, std::vector<std::uint8_t>(1024 * 1024, 1), 2));
  StopConsolesim();
  // QuickTiming's 200 ms reply wait lets the loss be noticed well within the wait.
  ASSERT_TRUE(WaitFor([this] { return !ConsoleConnected(); }));
  StartConsolesim();
  ASSERT_TRUE(WaitFor([this] { return ConsoleConnected(); }));
  // The console is looked up again after the reconnect instead of going through the earlier
  // reference.
  EXPECT_TRUE(Console()->SendCommand(8, 0, 0, 0, true));
  ASSERT_TRUE(WaitFor([this] { return Logged("command", 8); }));
}

TEST_F(ConsolesimProcessTest, KytctlListsTheConsoleConnected) {
  networks_.reset();  // kytctl takes this side's place
  // The link is released too, so nothing in this process is still bound when kytctl runs.
  link_.reset();
  StartConsolesim();
  QProcess kytctl;
  // kytctl listens for six seconds and prints JSON.
  kytctl.start(KYTCTL_PATH, {"console", "list", "--seconds", "6", "--json"});
  ASSERT_TRUE(kytctl.waitForStarted(5000));
  // The output is read only after kytctl has exited.
  ASSERT_TRUE(WaitFor([&] { return kytctl.state() == QProcess::NotRunning; }));
  const std::string out = kytctl.readAllStandardOutput().toStdString();
  EXPECT_EQ(kytctl.exitCode(), 0) << kytctl.readAllStandardError().toStdString();
  EXPECT_NE(out.find("\"name\":\"Tamblo Net 1\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"name\":\"Desk 1\",\"node\":\"00007F000201\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"connected\":true"), std::string::npos) << out;
}

}  // namespace
}  // namespace kyt
