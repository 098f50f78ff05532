// The editor of predefined nodes: Add, Update and Delete change the collection and rewrite the
// definitions file; a bad or repeated address changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "kyt/definitions_file.h"
#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "model/sobject.h"
#include "platform/ini_file_store.h"
#include "ui/frames/kyt_boxes_frame.h"
#include "../widget_application.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;

// Each test has a temporary directory for the definitions file, a collection, and a frame whose
// save callback writes that collection to `Path()`.
class KytBoxesFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
  }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The save callback returns a string; `AFailedSaveIsReportedInTheFrame` shows that a returned
    // "disk full" appears in the frame's message.
    frame = std::make_unique<TKytBoxesFrame>(*boxes, [this] { return SaveDefinitionsFile(*boxes, Path()); });
  }

  // The frame is destroyed before the collection it was built on.
  void TearDown() override { frame.reset(); }

  // The definitions file is "VornBoxes.def" inside the temporary directory, which is removed with
  // the fixture.
  std::filesystem::path Path() const { return std::filesystem::path(dir.path().toStdString()) / "VornBoxes.def"; }

  template <class Widget>
  Widget& Control(const char* name) {
    auto* widget = frame->findChild<Widget*>(name);
    if (!widget) throw std::runtime_error(std::string("no control named ") + name);
    return *widget;
  }

  void TypeAddress(const QString& text) {
    auto& edit = Control<QLineEdit>("Edit1");
    edit.clear();
    QTest::keyClicks(&edit, text);
  }

  // Last channels first, so that the first channels are not held down by the previous last ones.
  void SetRanges(int min1, int max1, int min2, int max2) {
    // `Spin3` and `Spin4` are the last channels of ranges 1 and 2, and `Spin1` and `Spin2` their
    // first channels.
    Control<QSpinBox>("Spin3").setValue(max1);
    Control<QSpinBox>("Spin4").setValue(max2);
    Control<QSpinBox>("Spin1").setValue(min1);
    Control<QSpinBox>("Spin2").setValue(min2);
  }

  void Click(const char* button) { QTest::mouseClick(&Control<QPushButton>(button), Qt::LeftButton); }

  void Add(const QString& address, int min1, int max1, int min2, int max2) {
    TypeAddress(address);
    SetRanges(min1, max1, min2, max2);
    // `Button3` is Add; the tests below use `Button2` as Update and `Button1` as Delete.
    Click("Button3");
  }

  std::vector<TKytBox*> Predefined() const {
    std::vector<TKytBox*> nodes;
    // Only predefined nodes are collected, in the collection's own order.
    for (std::int32_t i = 0; i < boxes->SubCount(); ++i)
      if (auto* node = dynamic_cast<TKytBox*>(boxes->SubAt(i)); node && node->Predefined()) nodes.push_back(node);
    return nodes;
  }

  QStringList GridRow(int row) {
    QStringList texts;
    auto& grid = Control<QTableWidget>("StringGrid1");
    // Reads every column of the row, the name column included.
    for (int column = 0; column < grid.columnCount(); ++column) texts << grid.item(row, column)->text();
    return texts;
  }

  QString Message() { return Control<QLabel>("Message").text(); }

  QTemporaryDir dir;
  Owned<TKytBoxes> boxes = MakeOwned<TKytBoxes>(false);
  std::unique_ptr<TKytBoxesFrame> frame;
};

TEST_F(KytBoxesFrameTest, StartsWithTheHeaderAndNoRows) {
  auto& grid = Control<QTableWidget>("StringGrid1");
  ASSERT_EQ(grid.columnCount(), 4);
  EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "IP");
  EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), "Range 1");
  EXPECT_EQ(grid.horizontalHeaderItem(3)->text(), "Range 2");
  EXPECT_EQ(grid.rowCount(), 0);
  EXPECT_EQ(Control<QLabel>("Label1").text(), "Predefined Boxes");
}

TEST_F(KytBoxesFrameTest, AddCreatesAPredefinedNodeAndWritesTheDefinitions) {
  Add("10.0.0.7", 10, 20, 1, 512);

  const std::vector<TKytBox*> nodes = Predefined();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->Ip(), Ipv4Address(10, 0, 0, 7));
  EXPECT_EQ(nodes[0]->Range(0).First, 10);
  EXPECT_EQ(nodes[0]->Range(0).Last, 20);
  EXPECT_EQ(nodes[0]->Range(1).First, 1);
  EXPECT_EQ(nodes[0]->Range(1).Last, 512);
  // Each range shows as "first-last", and the new row becomes the current one.
  EXPECT_EQ(GridRow(0), (QStringList{"KYT2/10", "10.0.0.7", "10-20", "1-512"}));
  EXPECT_EQ(Control<QTableWidget>("StringGrid1").currentRow(), 0);

  platform::IniFileStore file(Path());
  // The file lists the address under "WanBoxes" and keeps its bounds in a section named by the
  // address.
  EXPECT_TRUE(file.ValueExists("WanBoxes", "10.0.0.7"));
  EXPECT_EQ(file.ReadInteger("10.0.0.7", "Min1", 0), 10);
  EXPECT_EQ(file.ReadInteger("10.0.0.7", "Max1", 0), 20);
  EXPECT_EQ(Message(), "");
}

TEST_F(KytBoxesFrameTest, UpdateChangesTheSelectedNodeOnly) {
  Add("10.0.0.7", 1, 512, 1, 512);
  Add("10.0.0.8", 1, 512, 1, 512);
  // Selecting a row loads that row's node into the editor controls.
  Control<QTableWidget>("StringGrid1").setCurrentCell(0, 1);
  EXPECT_EQ(Control<QLineEdit>("Edit1").text(), "10.0.0.7");  // the selected row is in the editor

  TypeAddress("10.0.0.9");
  SetRanges(5, 6, 7, 100);
  Click("Button2");

  const std::vector<TKytBox*> nodes = Predefined();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0]->Ip(), Ipv4Address(10, 0, 0, 9));
  EXPECT_EQ(nodes[0]->Range(1).First, 7);
  EXPECT_EQ(nodes[0]->Range(1).Last, 100);
  EXPECT_EQ(nodes[1]->Ip(), Ipv4Address(10, 0, 0, 8));
  EXPECT_EQ(GridRow(0), (QStringList{"KYT2/10", "10.0.0.9", "5-6", "7-100"}));
  platform::IniFileStore file(Path());
  EXPECT_FALSE(file.ValueExists("WanBoxes", "10.0.0.7"));
  EXPECT_EQ(file.ReadInteger("10.0.0.9", "Max2", 0), 100);
}

TEST_F(KytBoxesFrameTest, DeleteRemovesTheNodeFromTheCollectionAndTheFile) {
  Add("10.0.0.7", 1, 512, 1, 512);
  Add("10.0.0.8", 1, 512, 1, 512);
  Control<QTableWidget>("StringGrid1").setCurrentCell(0, 0);

  // Delete removes the selected row; the following row takes its place and is loaded into the
  // editor.
  Click("Button1");

  const std::vector<TKytBox*> nodes = Predefined();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->Ip(), Ipv4Address(10, 0, 0, 8));
  EXPECT_EQ(Control<QTableWidget>("StringGrid1").rowCount(), 1);
  EXPECT_EQ(Control<QLineEdit>("Edit1").text(), "10.0.0.8");  // the following row moved up
  platform::IniFileStore file(Path());
  EXPECT_FALSE(file.ValueExists("WanBoxes", "10.0.0.7"));
  EXPECT_TRUE(file.ValueExists("WanBoxes", "10.0.0.8"));
}

TEST_F(KytBoxesFrameTest, RefusedAddressesAddNothing) {
  Add("10.0.0.7", 1, 512, 1, 512);
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"10.0.0", "\"10.0.0\" is not an IP address."},
      {"10.0.0.256", "\"10.0.0.256\" is not an IP address."},
      {"host", "\"host\" is not an IP address."},
      {"010.0.0.8", "\"010.0.0.8\" is not an IP address."},  // would be saved differently
      {"10.0.0.7", "IP 10.0.0.7 is already defined"},
      {"10. 0.0.7", "IP 10.0.0.7 is already defined"},  // spaces are dropped before reading
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Add(c.text, 1, 512, 1, 512);
    EXPECT_EQ(Predefined().size(), 1u);
    EXPECT_EQ(Control<QTableWidget>("StringGrid1").rowCount(), 1);
    EXPECT_EQ(Message(), c.message);
  }
}

// A first channel of 200 above a last channel of 100 is pulled down to 100, and a last channel of
// 10 below a first of 50 is pulled up to 50; the upper bound stays 512.
TEST_F(KytBoxesFrameTest, EachRangeKeepsItsFirstChannelAtOrBelowItsLast) {
  auto& spin1 = Control<QSpinBox>("Spin1");
  auto& spin3 = Control<QSpinBox>("Spin3");
  spin3.setValue(100);
  spin1.setValue(200);
  EXPECT_EQ(spin1.value(), 100);
  spin1.setValue(50);
  spin3.setValue(10);
  EXPECT_EQ(spin3.value(), 50);
  EXPECT_EQ(spin3.maximum(), 512);
}

// Selecting row 0 sets `Spin4` to 100 and caps `Spin2` at 100; `Spin1` shows 1 even though row 1's
// first channel of 300 was in the editor just before.
TEST_F(KytBoxesFrameTest, ShowingARowTiesTheBoundsToItsRanges) {
  Add("10.0.0.7", 1, 512, 1, 100);
  Add("10.0.0.8", 300, 400, 1, 512);
  Control<QTableWidget>("StringGrid1").setCurrentCell(0, 0);
  auto& spin4 = Control<QSpinBox>("Spin4");
  EXPECT_EQ(spin4.value(), 100);
  EXPECT_EQ(spin4.minimum(), 1);
  EXPECT_EQ(Control<QSpinBox>("Spin2").maximum(), 100);
  EXPECT_EQ(Control<QSpinBox>("Spin1").value(), 1);  // not held at the other row's 300
}

TEST_F(KytBoxesFrameTest, AFailedSaveIsReportedInTheFrame) {
  // With a failing save the node is still added, and the returned text is shown after "Definitions
  // not saved: ".
  frame = std::make_unique<TKytBoxesFrame>(*boxes, [] { return std::string("disk full"); });
  Add("10.0.0.7", 1, 512, 1, 512);
  EXPECT_EQ(Predefined().size(), 1u);
  EXPECT_EQ(Message(), "Definitions not saved: disk full");
}

}  // namespace
}  // namespace kyt::test
