// The event log panel: batches that keep the log within its limit, and copying what it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "ui/main_window/event_log_panel.h"
#include "../widget_application.h"

namespace kyt::test {
namespace {

// Builds a logged event at the given second after the epoch, with the MAC as node key and "Node "
// plus the MAC as its name.
TLoggedNodeEvent Entry(int second, const std::string& mac, TNodeEventKind kind = TNodeEventKind::Appeared) {
  return {std::chrono::system_clock::time_point(std::chrono::seconds(second)), {kind, mac, "Node " + mac, ""}};
}

// Turns the log back into seconds, the simplest way to compare which entries it kept and in what
// order.
std::vector<int> Seconds(const TNodeEventLog& log) {
  std::vector<int> seconds;
  for (const TLoggedNodeEvent& entry : log.Entries())
    seconds.push_back(static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(entry.Time.time_since_epoch()).count()));
  return seconds;
}

class EventLogPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Widgets need a QApplication; it is made once for the whole suite.
    EnsureWidgetApplication();
  }
};

TEST_F(EventLogPanelTest, BatchesKeepTheNewestEntriesWithinTheLimit) {
  // A panel whose log holds at most three entries.
  TEventLogPanel panel(3);
  panel.Add(Entry(1, "A"));
  panel.Add(Entry(2, "B"));
  EXPECT_EQ(panel.RowsShown(), 0);  // shown with the batch
  panel.ShowWaiting();
  EXPECT_EQ(Seconds(panel.Log()), (std::vector<int>{1, 2}));

  // The third entry pushes out the oldest, second 1.
  panel.Add(Entry(3, "A"));
  panel.Add(Entry(4, "B"));
  panel.ShowWaiting();
  EXPECT_EQ(Seconds(panel.Log()), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(panel.RowsShown(), 3);

  // A batch larger than the limit keeps only its own newest three entries.
  for (int second = 5; second <= 9; ++second) panel.Add(Entry(second, "C"));  // a burst larger than the log
  panel.ShowWaiting();
  EXPECT_EQ(Seconds(panel.Log()), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(panel.RowsShown(), 3);
}

TEST_F(EventLogPanelTest, CopyTakesTheLinesOfTheNodeShown) {
  TEventLogPanel panel;
  panel.Add(Entry(1, "A"));
  panel.Add(Entry(2, "B", TNodeEventKind::NotAlive));
  panel.ShowWaiting();
  // Matched against the node's name, here "Node B", although the filter is lower case.
  panel.ShowNode("node b");  // by name, without regard to case
  EXPECT_EQ(panel.RowsShown(), 1);
  panel.CopyShown();
  const std::string copied = QApplication::clipboard()->text().toStdString();
  // Copy puts each shown line on the clipboard followed by a newline; the line ends with the name,
  // the MAC and the event kind, tab-separated.
  EXPECT_EQ(copied, EventLine(panel.Log().Entries()[1]) + "\n");
  EXPECT_TRUE(copied.ends_with("\tNode B\tB\tnot alive\n")) << copied;
  // An empty filter shows every entry again, in log order.
  panel.ShowNode("");
  EXPECT_EQ(panel.RowsShown(), 2);
  EXPECT_EQ(panel.ShownText(), EventLine(panel.Log().Entries()[0]) + "\n" + copied);
}

}  // namespace
}  // namespace kyt::test
