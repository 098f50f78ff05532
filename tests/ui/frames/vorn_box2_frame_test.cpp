// The USB DMX box's frame: its panels follow the port count, the radio groups switch port
// directions, the termination boxes show only for ports that are not outputs, and the bypass boxes
// switch their port off; every click goes to the box and the frame shows what the box then holds.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QTest>

#include "../controls/controls_test_support.h"
#include "connections/dmx_adapter.h"
#include "platform/fake/fake_usb_box.h"
#include "ui/frames/vorn_box2_frame.h"
#include "usb_dmx/register_usb_dmx.h"
#include "usb_dmx/vbox2.h"

namespace kyt::test {
namespace {

// Drives a TVornBox2Frame bound to a TVbox2 on a fake USB device; clicks on the frame change the
// box, and the tests check both the box and what the frame then shows.
class VornBox2FrameTest : public ControlsTest {
 protected:
  // The USB DMX types are registered once for the whole suite, before any test makes a box.
  static void SetUpTestSuite() {
    ControlsTest::SetUpTestSuite();
    RegisterUsbDmxTypes();
  }

  void SetUp() override {
    ControlsTest::SetUp();
    // The frame is made after the base SetUp, since it is built from the base fixture's listeners.
    frame = std::make_unique<TVornBox2Frame>(Listeners());
    // Shown so that isVisible reports the panels' and termination boxes' own state rather than a
    // hidden parent.
    frame->show();
  }

  void TearDown() override {
    // The frame goes before the box it was bound to.
    frame.reset();
    box.reset();
    ControlsTest::TearDown();
  }

  // A box with its areas but without workers: everything here happens on the test thread.
  TVbox2& Bind(std::uint8_t ports) {
    // The port count is set before the fake device is attached and the areas opened, and the frame
    // is bound last, so it reads a box that already has its ports.
    box = MakeOwned<TVbox2>();
    box->SetPortCount(ports);
    box->Attach(fake.Open());
    box->OpenAreas();
    frame->Bind(box.get());
    return *box;
  }

  // Finds the radio group of a one-based name PM1Items to PM4Items and returns the button with the
  // item id, or null when the group is missing.
  QAbstractButton* Mode(int port, int item) const {
    auto* group = frame->findChild<QButtonGroup*>(QString("PM%1Items").arg(port + 1));
    return group ? group->button(item) : nullptr;
  }
  QCheckBox* Box(const QString& name) const { return frame->findChild<QCheckBox*>(name); }
  // Termination boxes are named T1 to T4, one-based like the radio groups.
  QCheckBox* Termination(int port) const { return Box(QString("T%1").arg(port + 1)); }

  // Each Bind opens a fresh handle on this fake device.
  platform::FakeUsbBox fake{{0x4B59, 0x0B02, 1, {}, "Box", false}};
  Owned<TVbox2> box;
  std::unique_ptr<TVornBox2Frame> frame;
};

TEST_F(VornBox2FrameTest, ThePanelsFollowThePortCount) {
  const struct {
    std::uint8_t Ports;
    bool First, Second;
  } rows[] = {{1, false, false}, {2, true, false}, {4, true, true}};
  for (const auto& row : rows) {
    Bind(row.Ports);
    SCOPED_TRACE(row.Ports);
    EXPECT_EQ(frame->findChild<QWidget*>("Panel1")->isVisible(), row.First);
    EXPECT_EQ(frame->findChild<QWidget*>("Panel2")->isVisible(), row.Second);
  }
}

TEST_F(VornBox2FrameTest, RadioGroupsSetThePortDirectionAndTerminationShowsOnlyOffOutputs) {
  Bind(4);
  const struct {
    int Item;
    std::int32_t Direction;
    bool TerminationShown;
  } rows[] = {{1, bdIn, false}, {2, bdOut, true}, {0, bdNone, true}};
  for (int port = 0; port < 4; ++port) {
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << "port " << port << " item " << row.Item);
      QTest::mouseClick(Mode(port, row.Item), Qt::LeftButton);
      EXPECT_EQ(box->BlockDirection(port), row.Direction);
      EXPECT_TRUE(Mode(port, row.Item)->isChecked());
      EXPECT_EQ(Termination(port)->isVisible(), row.TerminationShown);
    }
  }
}

TEST_F(VornBox2FrameTest, TerminationBoxesSetTheTerminationAnOutputClearsIt) {
  Bind(4);
  // Item 2 puts the port in the direction whose termination box is shown, so the box can be
  // clicked.
  QTest::mouseClick(Mode(2, 2), Qt::LeftButton);  // port 3 input
  QTest::mouseClick(Termination(2), Qt::LeftButton);
  EXPECT_TRUE(box->Termination(2));
  EXPECT_TRUE(Termination(2)->isChecked());

  // Switching to item 1 clears the termination in the box as well as hiding and unchecking its
  // box.
  QTest::mouseClick(Mode(2, 1), Qt::LeftButton);  // port 3 output
  EXPECT_FALSE(box->Termination(2));
  EXPECT_FALSE(Termination(2)->isVisible());
  EXPECT_FALSE(Termination(2)->isChecked());
}

TEST_F(VornBox2FrameTest, BypassBoxesSwitchTheirPortOffAndShowTheSharedFlag) {
  Bind(4);
  const struct {
    const char* Name;
    int Port;
  } rows[] = {{"Bp1", 1}, {"BP2", 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    QTest::mouseClick(Mode(row.Port, 1), Qt::LeftButton);
    QTest::mouseClick(Box(row.Name), Qt::LeftButton);
    EXPECT_TRUE(box->Bypass(static_cast<std::size_t>(row.Port)));
    // The flag is shared with the port below, so both read as bypassed.
    EXPECT_TRUE(box->Bypass(static_cast<std::size_t>(row.Port - 1)));
    EXPECT_TRUE(Box(row.Name)->isChecked());
    // A bypassed port shows radio item 0.
    EXPECT_TRUE(Mode(row.Port, 0)->isChecked());
    // Using the port again ends the bypass.
    QTest::mouseClick(Mode(row.Port, 2), Qt::LeftButton);
    EXPECT_FALSE(box->Bypass(static_cast<std::size_t>(row.Port)));
    EXPECT_FALSE(Box(row.Name)->isChecked());
  }
}

TEST_F(VornBox2FrameTest, ChangesMadeElsewhereShowAfterTheBoxAnnouncesThem) {
  Bind(2);
  // These calls go to the box directly, not through the frame, and the frame's controls follow
  // them.
  box->SetTermination(1, true);
  EXPECT_TRUE(Termination(0)->isChecked());
  box->SetBlockDirection(1, bdOut);
  EXPECT_TRUE(Mode(1, 2)->isChecked());
}

}  // namespace
}  // namespace kyt::test
