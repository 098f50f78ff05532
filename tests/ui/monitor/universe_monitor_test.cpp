// The universe monitor opened from a block's "Show Block content": the grid of levels with the
// value on hover, one repaint per display tick however many writes came between, the history of a
// clicked channel, the sender and the rate, one window per block (and one per port of a node), and a
// block that goes.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include "dmx/dmx_area.h"
#include "ethernet_dmx/dmx_ether_outputs.h"
#include "ethernet_dmx/dmx_ether_protocol.h"
#include "ethernet_dmx/ether_output_protocol.h"
#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "ui/monitor/history_plot.h"
#include "ui/monitor/level_grid.h"
#include "ui/monitor/universe_monitor.h"
#include "ui/monitor/universe_monitors.h"
#include "ui/windows/object_windows.h"
#include "../main_window/window_test_support.h"

namespace kyt::test {
namespace {

// Each test opens the whole main window on the fake network and clock from WindowTest, then works
// on the first Ethernet output pool.
class UniverseMonitorTest : public WindowTest {
 protected:
  // The Outputs node and then the pool are expanded, with events run after each, so the block rows
  // have a place in the tree. ChooseFromMenu asserts that the row it clicks has a row top.
  void SetUp() override {
    OpenWindow();
    TVornBrowser& browser = window->VornBrowser();
    browser.Tree()->SetExpanded(browser.FindNode(&window->Outputs()), true);
    QCoreApplication::processEvents();
    browser.Tree()->SetExpanded(browser.FindNode(&Pool()), true);
    QCoreApplication::processEvents();
    // Only blocks 0 and 1 are used by the tests below, and both are enabled before any monitor
    // opens.
    for (int i = 0; i < 2; ++i) Block(i).SetEnabled(true);
  }

  // The pool is the first wrapper of the window's outputs, and its blocks are indexed in its data
  // area.
  TEtherOutputProtocol& Pool() { return *window->Outputs().Wrapper(0); }
  TDmxBlock& Block(int index) { return *Pool().DataArea()->Block(index); }
  TUniverseMonitors& Monitors() { return window->EditorWindows().Monitors(); }

  // Opens through the row's context menu as a user would, then looks the monitor up by block.
  // Asking again for a block that has a monitor gives back the same one.
  TUniverseMonitor& Open(TDmxBlock& block) {
    ChooseFromMenu(block, "Show Block content");
    TUniverseMonitor* monitor = Monitors().MonitorOf(block);
    EXPECT_NE(monitor, nullptr);
    QCoreApplication::processEvents();
    return *monitor;
  }

  // Lets one display tick pass, and the repaints it asked for happen.
  void Tick() {
    // Advancing the fake timers by exactly one tick period fires the display timer once.
    // processEvents then carries out the repaints that the tick requested.
    timers.Advance(Monitors().TickMs());
    QCoreApplication::processEvents();
  }

  // Writes a single level through a one-byte span starting at slot.
  static void Write(TDmxBlock& block, std::int32_t slot, std::uint8_t level) { block.WriteRange({&level, 1}, slot, true); }

  static QPoint CellCentre(const TLevelGrid& grid, int slot) { return grid.CellRect(slot).center(); }

  // Runs what is posted, the deletion of closed windows included.
  static void Settle() {
    QCoreApplication::processEvents();
    // processEvents does not deliver DeferredDelete events outside a nested loop, so they are sent
    // explicitly. This frees windows closed with deleteLater and clears the QPointers that watch
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Renders the grid off screen and samples the pixel at the cell's centre, so the colour actually
  // drawn can be compared with LevelColor.
  static QColor PaintedColour(TLevelGrid& grid, int slot) {
    QImage image(grid.size(), QImage::Format_ARGB32);
    grid.render(&image);
    return image.pixelColor(CellCentre(grid, slot));
  }
};

// Slots 0 and 511 cover both ends of the grid, with 255, 128, 1 and 0 as levels. Slot 100 is
// written 0, the value it already holds, so it still has to read back as 0.
TEST_F(UniverseMonitorTest, TheGridShowsTheLevelsWrittenWithTheValueOnHover) {
  TUniverseMonitor& monitor = Open(Block(0));
  EXPECT_TRUE(monitor.isVisible());
  EXPECT_TRUE(monitor.isWindow());
  const struct {
    int Slot;
    std::uint8_t Level;
  } cells[] = {{0, 255}, {36, 128}, {511, 1}, {100, 0}};
  for (const auto& cell : cells) Write(Block(0), cell.Slot, cell.Level);
  // Levels reach the grid only on a tick, not on the write itself.
  Tick();

  TLevelGrid& grid = monitor.Grid();
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.Slot);
    EXPECT_EQ(grid.Levels()[static_cast<std::size_t>(cell.Slot)], cell.Level);
    EXPECT_EQ(PaintedColour(grid, cell.Slot), TLevelGrid::LevelColor(cell.Level));
  }
  EXPECT_NE(TLevelGrid::LevelColor(0), TLevelGrid::LevelColor(255));

  QMouseEvent move(QEvent::MouseMove, CellCentre(grid, 36), grid.mapToGlobal(CellCentre(grid, 36)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&grid, &move);
  auto* channel = monitor.findChild<QLabel*>("ChannelText");
  ASSERT_NE(channel, nullptr);
  // Slots count from 0 but channels from 1, so slot 36 is "Channel 37". 128 of 255 is 50.2 %,
  // shown as 50 %.
  EXPECT_EQ(channel->text(), "Channel 37: 128 (50 %)");
  // The hover text follows the value.
  Write(Block(0), 36, 255);
  Tick();
  EXPECT_EQ(channel->text(), "Channel 37: 255 (100 %)");
  // One pixel past a cell's bottom-right corner lies in the gap between cells, where no slot is
  // hit.
  EXPECT_EQ(grid.SlotAt(grid.CellRect(36).bottomRight() + QPoint(1, 1)), std::nullopt) << "between two cells";
}

TEST_F(UniverseMonitorTest, ManyWritesBetweenTwoTicksCostOneRepaint) {
  TUniverseMonitor& monitor = Open(Block(0));
  // Ten ticks first let the paints caused by opening, text and layout settle, so the count below
  // starts from rest.
  for (int i = 0; i < 10; ++i) Tick();  // the texts and the layout have settled
  const int paints = monitor.Grid().PaintCount();

  // Fifty writes cycle over slots 0 to 19, each with a new level.
  for (int i = 0; i < 50; ++i) Write(Block(0), i % 20, static_cast<std::uint8_t>(i + 1));
  QCoreApplication::processEvents();
  EXPECT_EQ(monitor.Grid().PaintCount(), paints) << "writes alone paint nothing";
  Tick();
  EXPECT_EQ(monitor.Grid().PaintCount(), paints + 1);
  Tick();
  // A tick with no new writes repaints nothing.
  EXPECT_EQ(monitor.Grid().PaintCount(), paints + 1) << "nothing changed, nothing painted";
}

TEST_F(UniverseMonitorTest, AClickedChannelShowsItsHistory) {
  TUniverseMonitor& monitor = Open(Block(0));
  const std::uint8_t levels[] = {200, 50, 90};
  for (const std::uint8_t level : levels) {
    Write(Block(0), 7, level);
    for (int i = 0; i < 16; ++i) Tick();  // a little over a quarter second each
  }
  TLevelGrid& grid = monitor.Grid();
  QTest::mouseClick(&grid, Qt::LeftButton, {}, CellCentre(grid, 7));
  EXPECT_EQ(grid.Selected(), 7);

  const TChannelHistoryPlot& plot = monitor.History();
  EXPECT_EQ(plot.Slot(), 7);
  std::vector<TLevelRange> known;
  // Ranges not marked Known are dropped before checking.
  for (const TLevelRange& range : plot.Ranges())
    if (range.Known) known.push_back(range);
  ASSERT_GE(known.size(), 3u);
  // Oldest first: the opening zero, then each level in turn; the last quarter holds only 90.
  EXPECT_EQ(known.front().Low, 0);
  EXPECT_EQ(known.back(), (TLevelRange{true, 90, 90}));
  // A range spans Low to High, so a level counts as seen when any known range contains it, not
  // only when a range equals it.
  const auto seen = [&](std::uint8_t level) {
    return std::any_of(known.begin(), known.end(), [&](const TLevelRange& r) { return r.Low <= level && level <= r.High; });
  };
  for (const std::uint8_t level : levels) EXPECT_TRUE(seen(level)) << int(level);
}

TEST_F(UniverseMonitorTest, TheMonitorNamesTheSenderAndTheRate) {
  TUniverseMonitor& monitor = Open(Block(0));
  Tick();
  EXPECT_EQ(monitor.SenderText(), "Sender: not known");
  EXPECT_EQ(monitor.RateText(), "No data arriving");

  // The sender's address is noted once, before the writes.
  Block(0).NoteSender(platform::Ipv4Address(10, 0, 0, 7));
  // 40 writes a second for three seconds, looked at on every tick.
  std::uint8_t level = 0;
  // 120 writes, 25 ms apart over 3000 ms, make 40 per second. The timers advance between writes,
  // so the display ticks fire in between.
  for (int ms = 0; ms < 3000; ms += 25) {
    Write(Block(0), 0, ++level);
    timers.Advance(25);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(monitor.SenderText(), "Sender: 10.0.0.7");
  EXPECT_EQ(monitor.RateText(), "40 updates/s");
}

TEST_F(UniverseMonitorTest, ShowBlockContentOpensOneMonitorPerBlock) {
  // QPointer turns null when the monitor is deleted, which is how the closings below are observed.
  QPointer<TUniverseMonitor> first = &Open(Block(0));
  EXPECT_EQ(&Open(Block(0)), first.data()) << "asked again, the open one comes to the front";
  QPointer<TUniverseMonitor> second = &Open(Block(1));
  EXPECT_NE(second.data(), first.data());
  // A second monitor is placed beside the first, not on top of it.
  EXPECT_FALSE(second->frameGeometry().intersects(first->frameGeometry())) << "side by side";
  EXPECT_EQ(Monitors().OpenCount(), 2u);
  EXPECT_EQ(first->Block(), &Block(0));
  EXPECT_EQ(second->Block(), &Block(1));

  // Closing alone leaves the monitor allocated until Settle delivers its deferred deletion, and
  // only then does the open count drop.
  second->close();
  Settle();
  EXPECT_FALSE(second);
  EXPECT_EQ(Monitors().OpenCount(), 1u);

  // Destroying the main window takes the remaining monitor with it.
  window.reset();
  EXPECT_FALSE(first) << "monitors close with the window";
}

TEST_F(UniverseMonitorTest, ShowInputOnANodeOpensAMonitorPerPortBlock) {
  TKytBox& node = *window->Boxes().AddPredefinedNode();
  // The node gets an address, and the Boxes node is expanded so the node's row exists for its
  // context menu.
  window->Boxes().SetPredefinedAddress(node, platform::Ipv4Address(10, 0, 0, 20));
  TVornBrowser& browser = window->VornBrowser();
  browser.Tree()->SetExpanded(browser.FindNode(&window->Boxes()), true);
  QCoreApplication::processEvents();
  ChooseFromMenu(node, "Show Input");
  const TDmxArea& ports = *node.OutArea();
  ASSERT_GT(ports.BlockCount(), 0);
  // "Show Input" opens one monitor for every block of the node's out area.
  EXPECT_EQ(Monitors().OpenCount(), static_cast<std::size_t>(ports.BlockCount()));
  for (std::int32_t i = 0; i < ports.BlockCount(); ++i) EXPECT_NE(Monitors().MonitorOf(*ports.Block(i)), nullptr) << i;
}

TEST_F(UniverseMonitorTest, AMonitorClosesWhenItsBlockIsDeleted) {
  QPointer<TUniverseMonitor> monitor = &Open(Block(0));
  Tick();
  // Setting the count of the pool input's out area to zero deletes block 0, which the monitor
  // shows.
  Pool().InputObject()->OutArea()->SetCount(0);
  Settle();
  EXPECT_FALSE(monitor);
  EXPECT_EQ(Monitors().OpenCount(), 0u);
  // A tick after the monitor is gone must run without reaching it.
  Tick();
}

TEST_F(UniverseMonitorTest, AMonitorWhoseBlockIsFreedSilentlyClosesWithoutTouchingIt) {
  // A block freed without any announcement: only the monitor's watch in the status list tells.
  Owned<TDmxBlock> block = MakeOwned<TDmxBlock>();
  // ofSilentDelete frees the block without announcing it. The monitor is shown through Monitors()
  // directly because the block has no row in the browser.
  block->SetFlags(block->Flags() | ofSilentDelete);
  block->SetEnabled(true);
  QPointer<TUniverseMonitor> monitor = &Monitors().Show(*block);
  Write(*block, 0, 9);
  Tick();
  EXPECT_EQ(monitor->Grid().Levels()[0], 9);
  // The monitor loses its block as soon as the block is freed. It closes later, on the next tick,
  // and is deleted by Settle.
  block.reset();
  EXPECT_EQ(monitor->Block(), nullptr);
  Tick();
  Settle();
  EXPECT_FALSE(monitor);
  EXPECT_EQ(Monitors().OpenCount(), 0u);
}

TEST_F(UniverseMonitorTest, AMonitorStillClosingWhenTheWindowGoesTouchesNothing) {
  Owned<TDmxBlock> block = MakeOwned<TDmxBlock>();
  QPointer<TUniverseMonitor> monitor = &Monitors().Show(*block);
  block.reset();
  Tick();  // the monitor lets its block go and is about to close
  ASSERT_TRUE(monitor);
  // The monitor is still pending deletion here, and destroying the window must destroy it too.
  window.reset();
  EXPECT_FALSE(monitor);
}

}  // namespace
}  // namespace kyt::test
