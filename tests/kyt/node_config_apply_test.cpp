/*
 * Tests the sequencer that applies an import plan to nodes on the fake network. It sends one
 * command, waits for a status reply that shows the wanted value, and only then sends the next.
 * Data-changed announcements reach it through NodeChanged, the route by which replies arrive. A
 * step ends confirmed, timed out after TimeoutMs, or refused without sending when the node's
 * current state rules the value out. OnFinished fires once every step has ended.
 */
#include "kyt/node_config_apply.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "kyt_nodes_test_support.h"

namespace kyt::test {
namespace {

// How long each step may wait for a reply showing its value before it counts as timed out.
constexpr std::int64_t TimeoutMs = 3000;

// The sequencer on the fake network, told of every data-changed notification as the window's
// listener tells it.
class NodeConfigApplyTest : public KytNodesTest {
 protected:
  // The plan is built from what the boxes hold now, so the node must already be heard. Start comes
  // last so the listener and the OnFinished counter are in place before the first command goes
  // out. The recorder listener is replaced on each call.
  void Apply(const std::vector<TNodeConfig>& wanted) {
    apply = std::make_unique<TNodeConfigApply>(*boxes, timers, MakeImportPlan(*boxes, wanted), TimeoutMs);
    apply->OnFinished = [this] { ++finished; };
    recorder.OnAnnounce = [this](const Announcement& a) {
      if (a.Message == vnDataChanged && apply) apply->NodeChanged(a.Object);
    };
    apply->Start();
  }

  // Renders each result as its outcome text, a colon and the step's own text, so whole sequences
  // compare as strings.
  std::vector<std::string> Outcomes() const {
    std::vector<std::string> texts;
    for (const TApplyResult& r : apply->Results()) texts.push_back(ApplyOutcomeText(r.Outcome) + ": " + r.Text);
    return texts;
  }

  std::unique_ptr<TNodeConfigApply> apply;
  int finished = 0;
};

TEST_F(NodeConfigApplyTest, SendsOneCommandAtATimeEachConfirmedByTheNextReply) {
  KytStatusReply reply = Reply(Mac(1));
  TNodeConfig wanted = NodeConfigOf(HeardNode(reply));
  wanted.Name = "Truss";
  wanted.Ports[1].Universe = 9;
  TakeSent();
  Apply({wanted});

  std::vector<KytCommand> sent = TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<KytSetNameCommand>(sent[0]).Name, "Truss");
  Hear(reply);  // a reply from before the node took it confirms nothing
  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_TRUE(apply->Results().empty());

  // Once a reply shows the new name, the name step is confirmed and only then does the port
  // command go out.
  reply.Name = "Truss";
  Hear(reply);
  sent = TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<KytPortSettingsCommand>(sent[0]).Ports[1].Universe, 9);
  EXPECT_EQ(finished, 0);

  reply.Ports[1].Universe = 9;
  Hear(reply);
  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(apply->Finished());
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"confirmed: name \"Truss\"", "confirmed: port 2 universe 9"}));
}

TEST_F(NodeConfigApplyTest, AStepNotConfirmedInTimeTimesOutAndAValueTheNodeNowRefusesIsNotSent) {
  KytStatusReply reply = Reply(Mac(1));
  reply.Ports[0] = Port(4, 1, 5);  // Art-Net universe 5
  TNodeConfig wanted = NodeConfigOf(HeardNode(reply));
  wanted.Ports[0].Protocol = 0;
  wanted.Ports[0].Universe = 300;  // fine for protocol 0, above Art-Net's 15
  TakeSent();
  Apply({wanted});
  ASSERT_EQ(TakeCommands().size(), 1u);  // the protocol

  // A reply 10 ms before the time-out, still showing Art-Net, ends nothing. The last 10 ms reach
  // TimeoutMs, so the protocol step times out. The universe step is then checked against the
  // Art-Net protocol the node still reports, whose limit is 15, and it is refused without a
  // command.
  timers.Advance(TimeoutMs - 10);
  Hear(reply);  // the node keeps Art-Net
  EXPECT_TRUE(apply->Results().empty());
  timers.Advance(10);
  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{
                            "timed out: port 1 protocol --------: the node did not report it in time",
                            "refused: port 1 universe 300: universe 300 is above 15 for Art-Net",
                        }));
  EXPECT_EQ(finished, 1);
}

TEST_F(NodeConfigApplyTest, AValueAnEarlierStepBroughtAlongIsConfirmedWithoutACommand) {
  // Switching AVAB IPX to offset mode multiplies the universe by 512, as the document wants it.
  KytStatusReply reply = Reply(Mac(1));
  // Protocol 7, mode 1, universe 3. Offset mode would make it 3 × 512 = 1536, the wanted universe.
  reply.Ports[0] = Port(7, 1, 3);
  TNodeConfig wanted = NodeConfigOf(HeardNode(reply));
  wanted.Ports[0].OffsetMode = true;
  wanted.Ports[0].Universe = 1536;
  TakeSent();
  Apply({wanted});
  ASSERT_EQ(TakeCommands().size(), 1u);
  // The reply to the offset-mode command already shows universe 1536, so the universe step is
  // confirmed without sending anything.
  reply.Ports[0] = Port(7, 1, 1536, 0, true);
  Hear(reply);
  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"confirmed: port 1 offset mode on", "confirmed: port 1 universe 1536"}));
}

TEST_F(NodeConfigApplyTest, NodesThatStopAnsweringAreNotSentTheirRemainingSteps) {
  KytStatusReply reply = Reply(Mac(1));
  TNodeConfig wanted = NodeConfigOf(HeardNode(reply));
  wanted.Name = "Truss";
  wanted.Ports[0].Universe = 9;
  TakeSent();
  timers.Advance(9'000);  // silent, still alive
  Apply({wanted});
  ASSERT_EQ(TakeCommands().size(), 1u);
  timers.Advance(TimeoutMs);  // silent for more than 10 seconds: not alive
  EXPECT_TRUE(TakeCommands().empty());
  // The step already sent times out waiting. The remaining step is closed unsent because the node
  // no longer counts as alive.
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{
                            "timed out: name \"Truss\": the node did not report it in time",
                            "timed out: port 1 universe 9: not sent: the node does not answer",
                        }));
}

// With no difference there are no steps, so Start finishes at once and OnFinished runs once.
TEST_F(NodeConfigApplyTest, NothingToChangeFinishesAtOnce) {
  const TNodeConfig same = NodeConfigOf(HeardNode(Reply(Mac(1))));
  TakeSent();
  Apply({same});
  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(apply->Finished());
}

}  // namespace
}  // namespace kyt::test
