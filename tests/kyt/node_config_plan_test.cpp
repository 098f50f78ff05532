/*
 * Tests MakeImportPlan, which matches each document node to the heard node with the same MAC, or
 * gives one document node to a chosen target. Per node, it lists the differing settings as
 * labelled from/to texts. A node is Changes or Unchanged, NotOnNetwork when its MAC is unheard or
 * silent, or Mismatch when the chosen target is an eight-port node for a two-port configuration.
 * PlanHasChanges is true only while some node has changes.
 */
#include "kyt/node_config_plan.h"

#include <gtest/gtest.h>

#include "kyt_nodes_test_support.h"

namespace kyt::test {
namespace {

using NodeConfigPlanTest = KytNodesTest;

// Renders each change as "label: from -> to" so a whole plan compares as a list of strings.
std::vector<std::string> ChangeTexts(const TNodePlan& plan) {
  std::vector<std::string> texts;
  for (const TConfigChange& change : plan.Changes)
    texts.push_back(ConfigItemLabel(change.Item) + ": " + change.From + " -> " + change.To);
  return texts;
}

TEST_F(NodeConfigPlanTest, ListsWhatChangesPerNodeMatchedByMac) {
  TNodeConfig changed = NodeConfigOf(HeardNode(Reply(Mac(1))));
  const TNodeConfig unchanged = NodeConfigOf(HeardNode(Reply(Mac(2), "Booth"), OtherNodeIp));
  TNodeConfig absent = changed;
  absent.Mac = Mac(3);
  changed.Name = "Truss";
  changed.Ports[0].Protocol = 4;  // Art-Net
  changed.Ports[0].Universe = 9;
  changed.Ports[1].UnicastOn = true;
  changed.Ports[1].UnicastIp = Ipv4Address(10, 0, 0, 99);
  changed.Mask = Ipv4Address(255, 255, 0, 0);

  const std::vector<TNodePlan> plan = MakeImportPlan(*boxes, {changed, unchanged, absent});
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].State, TNodePlanState::Changes);
  EXPECT_EQ(plan[0].Target, Mac(1));
  // Port labels count from 1. A mask change shows the whole address, mask and DHCP triple as one
  // item.
  EXPECT_EQ(ChangeTexts(plan[0]), (std::vector<std::string>{
                                      "name: \"Stage\" -> \"Truss\"",
                                      "port 1 protocol: -------- -> Art-Net",
                                      "port 1 universe: 0 -> 9",
                                      "port 2 unicast: off -> 10.0.0.99",
                                      "network: 10.0.0.7 mask 255.255.255.0 DHCP 2 -> 10.0.0.7 mask 255.255.0.0 DHCP 2",
                                  }));
  EXPECT_EQ(plan[1].State, TNodePlanState::Unchanged);
  EXPECT_TRUE(plan[1].Changes.empty());
  EXPECT_EQ(plan[2].State, TNodePlanState::NotOnNetwork);
  // The absent node was copied before the rename, so its caption still reads "Stage", followed by
  // model and MAC.
  EXPECT_EQ(plan[2].Caption, "KYT2-10/100 Stage (00:50:C2:20:00:03)");
  EXPECT_TRUE(PlanHasChanges(plan));
  // The unchanged and absent nodes alone carry no changes.
  EXPECT_FALSE(PlanHasChanges({plan[1], plan[2]}));
}

TEST_F(NodeConfigPlanTest, GivesOneDocumentNodeToAChosenTarget) {
  const TNodeConfig first = NodeConfigOf(HeardNode(Reply(Mac(1), "Spare")));
  HeardNode(Reply(Mac(2), "Booth"), OtherNodeIp);
  HeardNode(Reply(Mac(4), "Rack", KytMessageType::EightPortStatus), RemoteIp);

  // With a target given, the document node is compared to Mac(2) whatever its own MAC is. Only the
  // name differs.
  const std::vector<TNodePlan> plan = MakeImportPlan(*boxes, {first}, Mac(2));
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].Target, Mac(2));
  EXPECT_EQ(ChangeTexts(plan[0]), std::vector<std::string>{"name: \"Booth\" -> \"Spare\""});

  const std::vector<TNodePlan> other = MakeImportPlan(*boxes, {first}, Mac(4));
  EXPECT_EQ(other[0].State, TNodePlanState::Mismatch);
  EXPECT_TRUE(other[0].Changes.empty());
}

TEST_F(NodeConfigPlanTest, ASilentNodeIsNotOnTheNetwork) {
  const TNodeConfig config = NodeConfigOf(HeardNode(Reply(Mac(1))));
  timers.Advance(12'000);  // the per-second ticks find it silent for more than 10 seconds
  EXPECT_EQ(MakeImportPlan(*boxes, {config})[0].State, TNodePlanState::NotOnNetwork);
}

}  // namespace
}  // namespace kyt::test
