// kytctl as a script meets it: a separate program on real sockets, with kytsim's nodes on the
// loopback network as the peer.
#include <sys/prctl.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_only.h"
#include "qt_app_test.h"

// Readable JSON values in failure messages.
void PrintTo(const QJsonValue& value, std::ostream* out) {
  *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

namespace kyt {
namespace {

// kStartLimitMs bounds process starts, kytsim's ready line and waits for log lines. kKytctlLimitMs
// bounds each kytctl run and the loops that wait on a running kytctl.
constexpr int kStartLimitMs = 10'000;
constexpr int kKytctlLimitMs = 20'000;

// Every node that discover lists must have exactly these keys. Both sides are sorted before
// comparing, so the order of keys does not matter.
const QStringList kNodeKeys{"model", "name", "caption", "mac", "ip", "firmware", "status", "predefined",
                            "nodeIp", "mask", "dhcp", "leds", "webAdminDisabled", "savePending", "ports", "pending"};
// Every entry of a node's ports array must have exactly these keys.
const QStringList kPortKeys{"mode", "protocol", "subnet", "universe", "offsetMode",
                            "size", "termination", "unicast", "unicastIp"};

// A child that a crashed or killed test would leave behind dies with the test instead of holding
// the node ports.
void DieWithThisProcess(QProcess& process) {
  // The modifier runs in the child before the program starts, and PR_SET_PDEATHSIG makes the
  // kernel send it SIGKILL when its parent dies.
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

using NodesByMac = std::map<QString, QJsonObject>;

// The node listed with this MAC; an empty object (and a failure) when none is.
QJsonObject NodeWithMac(const NodesByMac& nodes, const QString& mac) {
  const auto it = nodes.find(mac);
  if (it != nodes.end()) return it->second;
  // The failure is not fatal, so the test goes on. The empty object it returns makes later lookups
  // yield undefined values, which fail their own expectations.
  ADD_FAILURE() << "no node listed with the MAC " << mac.toStdString();
  return {};
}

// The index is zero-based, while kytctl's --port counts from 1. `--port 2 --universe 7` shows up
// as PortOf(node, 1) with universe 7.
QJsonObject PortOf(const QJsonObject& node, int index) { return node.value("ports").toArray().at(index).toObject(); }

QStringList SortedKeys(const QJsonObject& object) {
  QStringList keys = object.keys();
  keys.sort();
  return keys;
}

QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

// ExitCode stays -1 when kytctl does not finish in time or does not exit normally, so a crash
// never passes as exit 0.
struct Outcome {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// A node as kytsim lists it at start: "MODEL MAC ADDRESS NAME".
struct ListedNode {
  QString Model;
  QString Mac;
  QString Address;
  QString Name;
};

// Tests that use kytsim start it with StartKytsim, which fills listed_. kytsim logs what its nodes
// receive into logDir_, and each kytctl run is a fresh process that reads its settings from that
// same folder.
class KytctlProcessTest : public platform::QtAppTest {
 protected:
  void SetUp() override {
    // Skips unless platform::OnlyLoopbackInterfaces() holds. The tests broadcast and multicast,
    // and they expect only kytsim's nodes to answer.
    if (!platform::OnlyLoopbackInterfaces()) GTEST_SKIP() << platform::kNeedsPrivateNetwork;
    // The log and the settings folder both live in logDir_, so nothing can run without it.
    ASSERT_TRUE(logDir_.isValid());
  }

  void TearDown() override {
    // Tests that never started kytsim end here. Otherwise kytsim is asked to stop, and it is
    // killed if it is still running after 3 s.
    if (kytsim_.state() == QProcess::NotRunning) return;
    kytsim_.terminate();
    if (!kytsim_.waitForFinished(3000)) {
      kytsim_.kill();
      kytsim_.waitForFinished(3000);
    }
  }

  // Starts kytsim with these nodes and waits for its "ready" line, keeping the nodes it lists.
  void StartKytsim(const QStringList& nodes, const QString& intervalMs = "200") {
    DieWithThisProcess(kytsim_);
    // --interval is the time in milliseconds between node replies; the poll test slows it to a
    // minute.
    kytsim_.start(KYTSIM_PATH, nodes + QStringList{"--interval", intervalMs, "--log", LogPath()});
    ASSERT_TRUE(kytsim_.waitForStarted(kStartLimitMs)) << kytsim_.errorString().toStdString();
    const QDeadlineTimer deadline(kStartLimitMs);
    // Every line before "ready" lists one node. The name may hold spaces, so everything from the
    // fourth word on is joined back: "... Sim 3" gives the name "Sim 3".
    while (kytsim_.state() == QProcess::Running && !deadline.hasExpired()) {
      while (kytsim_.canReadLine()) {
        const QString line = QString::fromUtf8(kytsim_.readLine()).trimmed();
        if (line == "ready") return;
        const QStringList parts = line.split(' ');
        // A fatal assertion here only leaves StartKytsim, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_GE(parts.size(), 4) << line.toStdString();
        listed_.push_back({parts[0], parts[1], parts[2], parts.mid(3).join(' ')});
      }
      kytsim_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    // This is reached only when kytsim exited or the deadline passed without a "ready" line.
    FAIL() << "kytsim did not get ready: " << kytsim_.readAllStandardError().toStdString();
  }

  Outcome RunKytctl(const QStringList& args) {
    QProcess kytctl;
    DieWithThisProcess(kytctl);
    // A settings folder of the test's own, so no definitions file of the user's adds nodes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // XDG_CONFIG_HOME points at a folder that does not exist yet, so kytctl starts with no saved
    // settings.
    environment.insert("XDG_CONFIG_HOME", logDir_.filePath("config"));
    kytctl.setProcessEnvironment(environment);
    kytctl.start(KYTCTL_PATH, args);
    Outcome outcome;
    // On a timeout, the child is killed and waited for so it does not outlive the test. The
    // Outcome comes back with ExitCode -1 and no output.
    if (!kytctl.waitForFinished(kKytctlLimitMs)) {
      ADD_FAILURE() << "kytctl " << args.join(' ').toStdString() << " did not finish";
      kytctl.kill();
      kytctl.waitForFinished(3000);
      return outcome;
    }
    // Stdout and stderr are read only after the exit, from what QProcess buffered during the run.
    if (kytctl.exitStatus() == QProcess::NormalExit) outcome.ExitCode = kytctl.exitCode();
    outcome.Out = kytctl.readAllStandardOutput().toStdString();
    outcome.Err = kytctl.readAllStandardError().toStdString();
    return outcome;
  }

  // The nodes `kytctl discover --json` lists, by MAC.
  NodesByMac Discover(const QStringList& options) {
    const Outcome outcome = RunKytctl(QStringList{"discover", "--json"} + options);
    // The output is parsed even when the exit code is wrong, so the JSON error and the raw text
    // also reach the failure message.
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(outcome.Out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << outcome.Out;
    EXPECT_TRUE(document.isArray()) << outcome.Out;
    NodesByMac nodes;
    // The map keeps one entry per MAC, so a node listed twice shrinks the count that tests compare
    // with listed_.
    for (const QJsonValue& value : document.array()) nodes[value.toObject()["mac"].toString()] = value.toObject();
    return nodes;
  }

  QString LogPath() const { return logDir_.filePath("kytsim.jsonl"); }

  // kytsim's log: one line per datagram its nodes received.
  std::vector<std::string> LogLines() const {
    // A log that kytsim has not created yet reads as no lines.
    QFile file(LogPath());
    std::vector<std::string> lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    // Splitting leaves an empty piece after the last newline, which is skipped.
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
  }

  // Counts lines that contain the text, not the number of times it occurs.
  std::size_t CountLogLines(const std::string& part) const {
    const std::vector<std::string> lines = LogLines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    }));
  }

  // kytsim writes a datagram to its log when it has handled it, a moment after kytctl sent it.
  bool WaitForLogLine(const std::string& part) const {
    // Polls every 20 ms until a matching line appears or kStartLimitMs runs out.
    const QDeadlineTimer deadline(kStartLimitMs);
    while (!deadline.hasExpired()) {
      if (CountLogLines(part) > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // QTemporaryDir removes itself with the fixture, along with the log, show.json and the settings
  // folder.
  QTemporaryDir logDir_;
  QProcess kytsim_;
  // Nodes in the order kytsim printed them.
  std::vector<ListedNode> listed_;
};

// `kytctl dmx send` heard by `kytctl dmx listen`, for each protocol, with the listener in the
// background.
TEST_F(KytctlProcessTest, DmxSentByOneKytctlIsHeardByAnother) {
  struct Case {
    QStringList Listen;
    QStringList Send;
    // Pool frames carry "group" and the other two protocols carry "address", besides "protocol".
    QString Address;  // the key the JSON line carries besides the protocol
  };
  const std::vector<Case> cases{
      {{"--protocol", "pool", "--group", "3", "--universe", "7"},
       {"--protocol", "pool", "--group", "3", "--universe", "7"}, "group"},
      {{"--protocol", "shownet", "--address", "1024"},
       {"--protocol", "shownet", "--address", "1024", "--broadcast", "255.255.255.255"}, "address"},
      {{"--protocol", "pathport", "--address", "1536"}, {"--protocol", "pathport", "--address", "1536"}, "address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Listen.join(' ').toStdString());
    QProcess listener;
    DieWithThisProcess(listener);
    // --frames 1 makes the listener exit after the first frame, and --seconds 15 bounds it if no
    // frame comes.
    listener.start(KYTCTL_PATH, QStringList{"dmx", "listen", "--frames", "1", "--json", "--seconds", "15"} + c.Listen);
    ASSERT_TRUE(listener.waitForStarted(kStartLimitMs));
    // Sends until the listener, once its sockets are open, has heard a frame and ended.
    const QDeadlineTimer deadline(kKytctlLimitMs);
    // The listener may not have opened its sockets when the first sender runs, so sends of 5
    // frames 40 ms apart are repeated until it exits. Each round waits up to 100 ms for it.
    while (listener.state() != QProcess::NotRunning && !deadline.hasExpired()) {
      const Outcome sent =
          RunKytctl(QStringList{"dmx", "send", "--levels", "1,2,255", "--repeat", "5", "--interval", "40"} + c.Send);
      ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
      listener.waitForFinished(100);
    }
    ASSERT_EQ(listener.state(), QProcess::NotRunning) << "the listener heard nothing";
    EXPECT_EQ(listener.exitCode(), 0) << listener.readAllStandardError().toStdString();
    // With --frames 1 the first line is the only frame.
    const QJsonObject frame = QJsonDocument::fromJson(listener.readLine()).object();
    // Send always starts with "--protocol", so Send[1] is the protocol's name.
    EXPECT_EQ(frame["protocol"].toString(), c.Send[1]);
    EXPECT_TRUE(frame.contains(c.Address));
    EXPECT_EQ(frame["from"].toString(), "127.0.0.1");
    // "1,2,255" sets the first three slots and the rest stay 0, yet a frame always carries 512
    // slots.
    const QJsonArray levels = frame["slots"].toArray();
    ASSERT_EQ(levels.size(), 512);
    EXPECT_EQ(levels[0].toInt(), 1);
    EXPECT_EQ(levels[2].toInt(), 255);
    EXPECT_EQ(levels[3].toInt(), 0);
  }
}

TEST_F(KytctlProcessTest, DmxRefusalsExitWith2AndBusyPortsWith3) {
  // Universe 256 is out of range, so the run exits 2 on the arguments alone.
  const Outcome refused = RunKytctl({"dmx", "send", "--protocol", "pool", "--group", "1", "--universe", "256", "--fill", "1"});
  EXPECT_EQ(refused.ExitCode, 2);
  EXPECT_EQ(refused.Err, "kytctl: --universe: expected a number from 0 to 255\n");

  // Another program holds the port without address reuse.
  QUdpSocket holder;
  // DontShareAddress keeps kytctl from binding 3792 beside the holder, which stays bound until the
  // test ends. kytctl then reports the sockets it could not open and exits 3.
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 3792, QAbstractSocket::DontShareAddress));
  const Outcome busy = RunKytctl({"dmx", "send", "--protocol", "pathport", "--address", "0", "--fill", "1"});
  EXPECT_EQ(busy.ExitCode, 3);
  EXPECT_EQ(busy.Err, "kytctl: cannot open the pathport sockets (0.0.0.0 port 3792)\n");
}

TEST_F(KytctlProcessTest, DiscoverFindsEveryNodeWithItsTexts) {
  // 2 + 1 + 2 + 1 nodes make the six that kytsim lists.
  ASSERT_NO_FATAL_FAILURE(StartKytsim({"--kyt2", "2", "--kyt2-100", "1", "--kyt8", "2", "--uninit", "1"}));
  ASSERT_EQ(listed_.size(), 6u);

  // The interface named by its name, as a user would.
  const NodesByMac nodes = Discover({"--seconds", "1", "--interface", "lo"});
  // Equal sizes plus one lookup per listed MAC mean that discover found exactly kytsim's nodes.
  ASSERT_EQ(nodes.size(), listed_.size());
  for (const ListedNode& listed : listed_) {
    SCOPED_TRACE(listed.Mac.toStdString());
    const QJsonObject node = NodeWithMac(nodes, listed.Mac);
    EXPECT_EQ(SortedKeys(node), Sorted(kNodeKeys));
    EXPECT_EQ(node["model"].toString(), listed.Model);
    EXPECT_EQ(node["name"].toString(), listed.Name);
    EXPECT_EQ(node["caption"].toString(),
              listed.Model + " " + listed.Name + " (" + listed.Mac.mid(9) + " " + listed.Address + ")");
    EXPECT_EQ(node["ip"].toString(), listed.Address);
    EXPECT_EQ(node["status"].toString(), "Alive");
    EXPECT_EQ(node["predefined"], QJsonValue(false));
    EXPECT_TRUE(node["dhcp"].isDouble());
    EXPECT_TRUE(node["leds"].isBool());

    const bool uninitialised = listed.Model == "Uninitialized";
    const QJsonArray ports = node["ports"].toArray();
    // An uninitialised node has no ports, and its firmware, node address and mask are not checked.
    ASSERT_EQ(ports.size(), uninitialised ? 0 : listed.Model == "KYT8" ? 8 : 2);
    if (uninitialised) continue;
    EXPECT_EQ(node["firmware"].toString(), "1.5.4.0");
    EXPECT_EQ(node["nodeIp"].toString(), listed.Address);
    EXPECT_EQ(node["mask"].toString(), "255.255.255.0");
    for (int p = 0; p < ports.size(); ++p) {
      // kytsim's ports: DMX outputs on Art-Net, universe = port index.
      const QJsonObject port = PortOf(node, p);
      EXPECT_EQ(SortedKeys(port), Sorted(kPortKeys));
      EXPECT_EQ(port["mode"], QJsonValue("DMX Out"));
      EXPECT_EQ(port["protocol"], QJsonValue("Art-Net"));
      EXPECT_EQ(port["subnet"], QJsonValue(0));
      EXPECT_EQ(port["universe"], QJsonValue(p));
      EXPECT_EQ(port["size"], QJsonValue(512));
      EXPECT_EQ(port["offsetMode"], QJsonValue(false));
      EXPECT_EQ(port["unicastIp"], QJsonValue("0.0.0.0"));
    }
  }
}

TEST_F(KytctlProcessTest, PortChangeIsSentOnceAndConfirmedByTheNode) {
  ASSERT_NO_FATAL_FAILURE(StartKytsim({"--kyt2", "1", "--kyt8", "1"}));

  // --port counts from 1, so this changes the second port.
  const Outcome two = RunKytctl({"port", "--mac", "02:4B:59:10:00:01", "--port", "2", "--universe", "7"});
  EXPECT_EQ(two.ExitCode, 0) << two.Err;
  EXPECT_EQ(two.Out, "port 2 universe 7\n");
  // One port-settings command of a two-port node: 8 + 122 bytes.
  EXPECT_EQ(CountLogLines(R"("to":"237.1.1.1:37895","length":130,"type":2,"mac":"02:4B:59:10:00:01")"), 1u);

  const Outcome eight =
      RunKytctl({"port", "--mac", "02:4B:59:80:00:02", "--port", "8", "--protocol", "VornNet DMX Pool"});
  EXPECT_EQ(eight.ExitCode, 0) << eight.Err;
  EXPECT_EQ(eight.Out, "port 8 protocol VornNet DMX Pool\n");
  // One command with all 8 records: 8 + 476 bytes.
  EXPECT_EQ(CountLogLines(R"("to":"237.1.1.1:37895","length":484,"type":102,"mac":"02:4B:59:80:00:02")"), 1u);
  // Only these two commands reached the nodes; neither edit was sent again.
  EXPECT_EQ(CountLogLines(R"("type":2,)") + CountLogLines(R"("type":102,)"), 2u);

  const NodesByMac nodes = Discover({"--seconds", "1"});
  const QJsonObject kyt2 = NodeWithMac(nodes, "02:4B:59:10:00:01");
  EXPECT_EQ(PortOf(kyt2, 1)["universe"], QJsonValue(7));
  // The node holds the change but has not saved it, which discover shows as savePending and the
  // status "Save Changes".
  EXPECT_EQ(kyt2["savePending"], QJsonValue(true));
  EXPECT_EQ(kyt2["status"], QJsonValue("Save Changes"));
  // Index 7 is port 8, the one changed above.
  EXPECT_EQ(PortOf(NodeWithMac(nodes, "02:4B:59:80:00:02"), 7)["protocol"], QJsonValue("VornNet DMX Pool"));
}

// `kytctl watch --json` beside kytsim: one JSON object a line as the nodes appear, and the change
// another kytctl makes, as the node reports it.
TEST_F(KytctlProcessTest, WatchPrintsTheNodesEventsAsTheyHappen) {
  ASSERT_NO_FATAL_FAILURE(StartKytsim({"--kyt2", "2"}));
  QProcess watch;
  DieWithThisProcess(watch);
  watch.start(KYTCTL_PATH, {"watch", "--json"});
  ASSERT_TRUE(watch.waitForStarted(kStartLimitMs));
  std::vector<QJsonObject> events;
  // Lines are read into events as they arrive, and every call counts all events seen so far.
  // "appeared" with no text has to come twice, once per node, and any other event once.
  const auto waitFor = [&](const QString& event, const QString& text) {
    const QDeadlineTimer deadline(kKytctlLimitMs);
    while (!deadline.hasExpired()) {
      while (watch.canReadLine()) {
        const QJsonDocument line = QJsonDocument::fromJson(watch.readLine());
        EXPECT_TRUE(line.isObject());
        events.push_back(line.object());
      }
      if (std::count_if(events.begin(), events.end(), [&](const QJsonObject& e) {
            return e["event"].toString() == event && e["text"].toString() == text;
          }) == (event == "appeared" ? 2 : 1))
        return true;
      watch.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    return false;
  };
  EXPECT_TRUE(waitFor("appeared", ""));
  // The change is made by a second kytctl while watch keeps running.
  ASSERT_EQ(RunKytctl({"port", "--mac", "02:4B:59:10:00:01", "--port", "2", "--universe", "7"}).ExitCode, 0);
  EXPECT_TRUE(waitFor("changed", "Port 2: Universe 8"));
  // watch runs until it is stopped, so it is killed once the events are in.
  watch.kill();
  watch.waitForFinished(3000);

  ASSERT_FALSE(events.empty());
  EXPECT_EQ(SortedKeys(events.front()), Sorted({"time", "event", "mac", "node", "text"}));
  const auto changed = std::find_if(events.begin(), events.end(), [](const QJsonObject& e) { return e["event"] == "changed"; });
  ASSERT_NE(changed, events.end());
  EXPECT_EQ((*changed)["mac"].toString(), "02:4B:59:10:00:01");
  // The node field carries the name that kytsim listed first, which belongs to this MAC.
  EXPECT_EQ((*changed)["node"].toString(), listed_[0].Name);
}

TEST_F(KytctlProcessTest, RefusedEditExitsWith4AndSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartKytsim({"--kyt2", "1"}));
  // Universe 300 is above Art-Net's limit of 15, which kytctl refuses with exit 4 and no output.
  const Outcome refused = RunKytctl({"port", "--mac", "02:4B:59:10:00:01", "--port", "1", "--universe", "300"});
  EXPECT_EQ(refused.ExitCode, 4);
  EXPECT_EQ(refused.Err, "kytctl: refused: universe 300 is above 15 for Art-Net\n");
  EXPECT_EQ(refused.Out, "");

  // A command sent afterwards reaches the node behind anything the refused one might have sent.
  ASSERT_EQ(RunKytctl({"identify", "--mac", "02:4B:59:10:00:01"}).ExitCode, 0);
  ASSERT_TRUE(WaitForLogLine(R"("type":5,)"));
  const std::vector<std::string> lines = LogLines();
  // The identify command's line is the only one in the log, so the refused edit sent nothing.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(R"("to":"237.1.1.1:37895","length":8,"type":5,"mac":"02:4B:59:10:00:01")"), std::string::npos)
      << lines[0];
}

TEST_F(KytctlProcessTest, SetIpMovesNodesToNewLoopbackAddresses) {
  ASSERT_NO_FATAL_FAILURE(StartKytsim({"--kyt8", "1", "--uninit", "1"}));
  // The eight-port node gets a new address, mask and DHCP setting, and the output echoes each of
  // them.
  const Outcome kyt8 =
      RunKytctl({"set-ip", "--mac", "02:4B:59:80:00:01", "--ip", "127.0.2.9", "--mask", "255.0.0.0", "--dhcp", "0"});
  EXPECT_EQ(kyt8.ExitCode, 0) << kyt8.Err;
  EXPECT_EQ(kyt8.Out, "set-ip sent to 02:4B:59:80:00:01: 127.0.2.9 mask 255.0.0.0 DHCP 0\n");
  // Given an address, an uninitialised node comes back configured.
  EXPECT_EQ(RunKytctl({"set-ip", "--mac", "02:4B:59:30:00:02", "--ip", "127.0.2.10"}).ExitCode, 0);
  // The second command's line is waited for, and the first command's line is then counted.
  EXPECT_TRUE(WaitForLogLine(R"("to":"237.1.1.1:37895","length":17,"type":6,"mac":"02:4B:59:30:00:02")"));
  EXPECT_EQ(CountLogLines(R"("to":"237.1.1.1:37895","length":17,"type":6,"mac":"02:4B:59:80:00:01")"), 1u);

  // The nodes are silent for 2 s while they restart, then answer from their new addresses.
  const NodesByMac nodes = Discover({"--seconds", "4"});
  const QJsonObject moved = NodeWithMac(nodes, "02:4B:59:80:00:01");
  EXPECT_EQ(moved["ip"], QJsonValue("127.0.2.9"));
  EXPECT_EQ(moved["nodeIp"], QJsonValue("127.0.2.9"));
  EXPECT_EQ(moved["mask"], QJsonValue("255.0.0.0"));
  EXPECT_EQ(moved["dhcp"], QJsonValue(0));
  EXPECT_EQ(moved["status"], QJsonValue("Alive"));
  const QJsonObject configured = NodeWithMac(nodes, "02:4B:59:30:00:02");
  EXPECT_EQ(configured["model"], QJsonValue("KYT2-10/100"));
  EXPECT_EQ(configured["ip"], QJsonValue("127.0.2.10"));
  EXPECT_EQ(configured["mask"], QJsonValue("255.255.255.0"));
  EXPECT_EQ(configured["dhcp"], QJsonValue(2));
  EXPECT_EQ(configured["ports"].toArray().size(), 2);
}

TEST_F(KytctlProcessTest, PollFindsAPredefinedNodeByUnicast) {
  // With a minute between replies, node 1 multicasts only at the start (before kytctl listens) and
  // nodes 2 to 4 only after 15 s: within the run only the poll's answer can find node 3.
  ASSERT_NO_FATAL_FAILURE(StartKytsim({"--kyt2", "4"}, "60000"));
  // The poll goes by unicast to node 3's address, so it is the only node found.
  const NodesByMac nodes = Discover({"--seconds", "2", "--poll", "127.0.1.3"});
  ASSERT_EQ(nodes.size(), 1u);
  const QJsonObject node = NodeWithMac(nodes, "02:4B:59:10:00:03");
  EXPECT_EQ(node["predefined"], QJsonValue(true));
  EXPECT_EQ(node["ip"], QJsonValue("127.0.1.3"));
  EXPECT_EQ(node["name"], QJsonValue("Sim 3"));
  EXPECT_EQ(node["status"], QJsonValue("Alive"));
  // At least one 4-byte poll of type 0 reached the node's own address; more than one may be sent.
  EXPECT_GE(CountLogLines(R"("to":"127.0.1.3:37895","length":4,"type":0)"), 1u);
}

TEST_F(KytctlProcessTest, RefusedOperatorInputExitsWith2AndSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartKytsim({"--kyt2", "1"}));
  struct Case {
    QStringList Args;
    std::string Err;
  };
  const std::vector<Case> cases{
      {{"set-ip", "--mac", "02:4B:59:10:00:01", "--ip", "224.0.0.1"},
       "kytctl: --ip 224.0.0.1: the address must start with a number from 1 to 223\n"},
      {{"set-ip", "--mac", "02:4B:59:10:00:01", "--ip", "127.0.2.9", "--mask", "255.0.255.0"},
       "kytctl: --mask 255.0.255.0: the mask must be ones followed by zeros, such as 255.255.255.0\n"},
      // An address that no interface of this machine has is named as such, not as a socket failure.
      {{"identify", "--mac", "02:4B:59:10:00:01", "--interface", "10.9.9.9"},
       "kytctl: --interface: no network interface is named or has the address 10.9.9.9\n"},
      // An interface can be named by its name; one that does not exist is refused the same way.
      {{"identify", "--mac", "02:4B:59:10:00:01", "--interface", "eth9"},
       "kytctl: --interface: no network interface is named or has the address eth9\n"},
  };
  // Every case exits 2 with its one-line reason and nothing on stdout.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    const Outcome refused = RunKytctl(c.Args);
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_EQ(refused.Err, c.Err);
    EXPECT_EQ(refused.Out, "");
  }

  // A command sent afterwards is the first the node hears.
  ASSERT_EQ(RunKytctl({"identify", "--mac", "02:4B:59:10:00:01"}).ExitCode, 0);
  ASSERT_TRUE(WaitForLogLine(R"("type":5,)"));
  // The log holds only the identify command, so none of the refused commands sent anything.
  EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(KytctlProcessTest, BadArgumentsAndSilentNodesExitWith2AndOneLine) {
  const Outcome badMac = RunKytctl({"identify", "--mac", "02:4B:59:10:00"});
  EXPECT_EQ(badMac.ExitCode, 2);
  EXPECT_EQ(badMac.Err, "kytctl: --mac: '02:4B:59:10:00' is not six hex bytes\n");
  EXPECT_EQ(badMac.Out, "");

  // No kytsim runs, so nothing answers. --timeout 1 bounds the wait, and the run exits 2 naming
  // the node.
  const Outcome silent = RunKytctl({"identify", "--mac", "02:4B:59:10:00:99", "--timeout", "1"});
  EXPECT_EQ(silent.ExitCode, 2);
  EXPECT_EQ(silent.Err, "kytctl: node 02:4B:59:10:00:99 does not answer\n");
}


// A show saved with `kytctl export`, edited, shown with `import --dry-run` and applied with
// `import --yes`, against kytsim's nodes.
TEST_F(KytctlProcessTest, ExportImportDryRunAndImportYes) {
  ASSERT_NO_FATAL_FAILURE(StartKytsim({"--kyt2", "1", "--kyt8", "1"}));
  const Outcome exported = RunKytctl({"export"});
  ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
  QJsonObject show = QJsonDocument::fromJson(QByteArray::fromStdString(exported.Out)).object();
  EXPECT_EQ(show["version"], QJsonValue(1));
  QJsonArray nodes = show["nodes"].toArray();
  ASSERT_EQ(nodes.size(), 2) << exported.Out;
  // The order of nodes in the export is not fixed, so the KYT2's place is found by its MAC.
  const int at = nodes[0].toObject()["mac"].toString() == "02:4B:59:10:00:01" ? 0 : 1;
  QJsonObject kyt2 = nodes[at].toObject();
  ASSERT_EQ(kyt2["mac"].toString(), "02:4B:59:10:00:01");
  kyt2["name"] = "Imported";
  // Qt's JSON getters return copies, so each edited level is assigned back up to show.
  QJsonArray ports = kyt2["ports"].toArray();
  QJsonObject port = ports[1].toObject();
  port["universe"] = 9;
  ports[1] = port;
  kyt2["ports"] = ports;
  nodes[at] = kyt2;
  show["nodes"] = nodes;
  QFile file(logDir_.filePath("show.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(show).toJson());
  file.close();

  const Outcome dryRun = RunKytctl({"import", file.fileName(), "--dry-run"});
  EXPECT_EQ(dryRun.ExitCode, 0) << dryRun.Err;
  // The dry run shows the new name and the port 2 change, lists the KYT8 as unchanged, and sends
  // no name or port command.
  EXPECT_NE(dryRun.Out.find("-> \"Imported\"\n  port 2 universe: "), std::string::npos) << dryRun.Out;
  EXPECT_NE(dryRun.Out.find("KYT8 "), std::string::npos) << dryRun.Out;
  EXPECT_NE(dryRun.Out.find(": unchanged\n"), std::string::npos) << dryRun.Out;
  EXPECT_EQ(CountLogLines(R"("type":4,)") + CountLogLines(R"("type":2,)"), 0u);

  const Outcome applied = RunKytctl({"import", file.fileName(), "--yes"});
  EXPECT_EQ(applied.ExitCode, 0) << applied.Err;
  // The name change and the port change each count as one confirmed edit, and each is sent once.
  EXPECT_TRUE(applied.Out.ends_with("applied: 2 confirmed, 0 refused, 0 timed out\n")) << applied.Out;
  EXPECT_EQ(CountLogLines(R"("type":4,)"), 1u);
  EXPECT_EQ(CountLogLines(R"("type":2,)"), 1u);
  // A fresh discover confirms that the node now reports both edits.
  const QJsonObject node = NodeWithMac(Discover({"--seconds", "1"}), "02:4B:59:10:00:01");
  EXPECT_EQ(node["name"], QJsonValue("Imported"));
  EXPECT_EQ(PortOf(node, 1)["universe"], QJsonValue(9));
}

}  // namespace
}  // namespace kyt
