// The definitions file of predefined nodes: written atomically, read back at start-up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "kyt/definitions_file.h"
#include "kyt/kyt_boxes.h"
#include "kyt_nodes_test_support.h"
#include "platform/scoped_temp_dir.h"

namespace kyt::test {
namespace {

// Each test gets its own empty temporary folder, so the definitions file from File() never carries
// over from another test. MakeBoxes comes from KytNodesTest.
class DefinitionsFileTest : public KytNodesTest {
 protected:
  platform::testing::ScopedTempDir folder;
  std::filesystem::path File() const { return folder.Path() / DefinitionsFileName; }
};

// The save runs in an inner scope, so the first collection is gone before a second one loads the
// file, as across a restart. The loaded node must be predefined, keep its address and both ranges,
// and be found again by that address.
TEST_F(DefinitionsFileTest, PredefinedNodesSurviveARestart) {
  {
    Owned<TKytBoxes> before = MakeBoxes();
    TKytBox* node = before->AddPredefinedNode();
    before->SetPredefinedAddress(*node, platform::Ipv4Address(10, 0, 0, 7));
    before->SetPredefinedRanges(*node, {10, 20}, {1, 512});
    ASSERT_EQ(SaveDefinitionsFile(*before, File()), "");
  }
  Owned<TKytBoxes> after = MakeBoxes();
  ASSERT_EQ(LoadDefinitionsFile(*after, File()), "");
  ASSERT_EQ(after->SubCount(), 1);
  auto* node = dynamic_cast<TKytBox*>(after->SubAt(0));
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->Predefined());
  EXPECT_EQ(node->Ip(), platform::Ipv4Address(10, 0, 0, 7));
  EXPECT_EQ(node->Range(0).First, 10);
  EXPECT_EQ(node->Range(0).Last, 20);
  EXPECT_EQ(node->Range(1).Last, 512);
  EXPECT_EQ(after->FindPredefinedByIp(platform::Ipv4Address(10, 0, 0, 7)), node);
}

// A missing file counts as a fresh start: the error text is empty and no node is added.
TEST_F(DefinitionsFileTest, AMissingFileIsNoErrorAndAddsNothing) {
  Owned<TKytBoxes> boxes = MakeBoxes();
  EXPECT_EQ(LoadDefinitionsFile(*boxes, File()), "");
  EXPECT_EQ(boxes->SubCount(), 0);
}

TEST_F(DefinitionsFileTest, BadEntriesAreSkippedAndRangesKeptInOrder) {
  std::ofstream(File()) << "[WanBoxes]\nnot-an-address=KYT2-10-00:00:00\n10.0.0.9=KYT2-10-00:00:00\n"
                           "[10.0.0.9]\nMin1=700\nMax1=3\nMin2=x\nMax2=0\n";
  Owned<TKytBoxes> boxes = MakeBoxes();
  ASSERT_EQ(LoadDefinitionsFile(*boxes, File()), "");
  ASSERT_EQ(boxes->SubCount(), 1);
  auto* node = dynamic_cast<TKytBox*>(boxes->SubAt(0));
  EXPECT_EQ(node->Range(0).First, 512);  // clamped to 1..512, and the last never before the first
  EXPECT_EQ(node->Range(0).Last, 512);
  EXPECT_EQ(node->Range(1).First, 1);
  EXPECT_EQ(node->Range(1).Last, 1);
}

TEST_F(DefinitionsFileTest, AFileThatCannotBeReadIsReportedAndAddsNothing) {
  // A directory standing at the file's path makes the read fail. Load must then return non-empty
  // error text and add nothing.
  std::filesystem::create_directory(File());  // a folder where the file should be
  Owned<TKytBoxes> boxes = MakeBoxes();
  EXPECT_NE(LoadDefinitionsFile(*boxes, File()), "");
  EXPECT_EQ(boxes->SubCount(), 0);
}

TEST_F(DefinitionsFileTest, LoadingClearsAwayWhatAKilledSaveLeftBehind) {
  Owned<TKytBoxes> boxes = MakeBoxes();
  boxes->SetPredefinedAddress(*boxes->AddPredefinedNode(), platform::Ipv4Address(10, 0, 0, 7));
  ASSERT_EQ(SaveDefinitionsFile(*boxes, File()), "");
  // Left by an earlier run of this process id, which has no save under way now.
  const auto leftOver = folder.Path() / (".VornBoxes.def." + std::to_string(::getpid()) + ".3.tmp");
  // The leftover matches the temporary-file pattern the save uses in this folder: the dotted name,
  // this process id and a counter.
  std::ofstream(leftOver) << "[WanBoxes]\n";

  // A fresh collection loads the file. The stray temporary file must be gone afterwards while the
  // real definitions file stays.
  ASSERT_EQ(LoadDefinitionsFile(*MakeBoxes(), File()), "");
  EXPECT_FALSE(std::filesystem::exists(leftOver));
  EXPECT_TRUE(std::filesystem::exists(File()));
}

}  // namespace
}  // namespace kyt::test
