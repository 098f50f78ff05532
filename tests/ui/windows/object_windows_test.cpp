// "Explore" and "Edit" from the main window's context menu: a browser window on the object, titled
// with its caption, and the object's property frame in a window of its own, once per object; both
// close with the main window.
#include <gtest/gtest.h>

#include <QPointer>

#include "dmx/dmx_area.h"
#include "ethernet_dmx/dmx_ether_outputs.h"
#include "ethernet_dmx/ether_output_protocol.h"
#include "ui/browser/vorn_browser.h"
#include "ui/props/sub_list_props_frame.h"
#include "ui/windows/general_browser.h"
#include "ui/windows/object_windows.h"
#include "../main_window/window_test_support.h"

namespace kyt::test {
namespace {

// Tests for the windows that the main window's context menu opens. SetUp opens the main window,
// and each test reaches objects through its Outputs wrapper and picks menu entries with
// ChooseFromMenu. The new windows are found with findChildren on the main window, so they must be
// its children. QPointer handles then show that window.reset() destroyed them.
class ObjectWindowsTest : public WindowTest {
 protected:
  void SetUp() override { OpenWindow(); }

  // Dereferences the outputs' first wrapper without a check, so every test using Pool needs
  // Outputs to hold at least one wrapper.
  TEtherOutputProtocol& Pool() { return *window->Outputs().Wrapper(0); }

  // Expands the outputs node in the main window's browser so that the pool row exists before a
  // menu entry is chosen on it. processEvents lets the tree build the new rows.
  void ShowPoolRow() {
    TVornBrowser& browser = window->VornBrowser();
    browser.Tree()->SetExpanded(browser.FindNode(&window->Outputs()), true);
    QCoreApplication::processEvents();
  }
};

TEST_F(ObjectWindowsTest, ExploreOpensABrowserWindowOnTheObject) {
  TDmxEtherOutputs& outputs = window->Outputs();
  // The outputs object has no editor window, unlike the pool in the Edit test.
  ASSERT_FALSE(window->EditorWindows().HasEditor(outputs));
  ChooseFromMenu(outputs, QString::fromStdString("Explore " + outputs.DisplayCaption()));

  // findChildren searches the whole main window, so a count of one means the menu opened exactly
  // one browser and made it a child of the main window.
  const QList<TGeneralBrowser*> opened = window->findChildren<TGeneralBrowser*>();
  ASSERT_EQ(opened.size(), 1);
  // QPointer becomes null when its widget is destroyed, which the check after window.reset()
  // relies on.
  QPointer<TGeneralBrowser> browser = opened.front();
  EXPECT_TRUE(browser->isVisible());
  EXPECT_TRUE(browser->isWindow());
  EXPECT_FALSE(browser->isModal());
  EXPECT_EQ(browser->Root(), &outputs);
  EXPECT_EQ(browser->windowTitle(), QString::fromStdString(outputs.GetCaption()));

  window.reset();
  EXPECT_FALSE(browser);
}

TEST_F(ObjectWindowsTest, AnExploredWrapperShowsItsBlocksAsInTheMainWindow) {
  TDmxEtherOutputs& outputs = window->Outputs();
  ChooseFromMenu(outputs, QString::fromStdString("Explore " + outputs.DisplayCaption()));
  const QList<TGeneralBrowser*> opened = window->findChildren<TGeneralBrowser*>();
  ASSERT_EQ(opened.size(), 1);
  TVornBrowser& browser = opened.front()->Browser();
  // The new browser starts collapsed, so the pool node has no child rows until it is expanded and
  // events are processed.
  browser.Tree()->SetExpanded(browser.FindNode(&Pool()), true);
  QCoreApplication::processEvents();

  const TBrowserNode* poolNode = browser.FindNode(&Pool());
  ASSERT_NE(poolNode, nullptr);
  const TDmxArea& area = *Pool().DataArea();
  // Rows and blocks are compared by index, so both the count and the order must match the area's
  // blocks.
  ASSERT_EQ(poolNode->Children.size(), static_cast<std::size_t>(area.BlockCount()));
  for (std::size_t i = 0; i < poolNode->Children.size(); ++i)
    EXPECT_EQ(poolNode->Children[i]->Object, area.Block(static_cast<std::int32_t>(i))) << "row " << i;
}

TEST_F(ObjectWindowsTest, EditOpensTheObjectsFrameInOneWindowPerObject) {
  ShowPoolRow();
  TObjectWindows& windows = window->EditorWindows();
  ASSERT_TRUE(windows.HasEditor(Pool()));
  const QString edit = QString::fromStdString("Edit " + Pool().DisplayCaption());
  ChooseFromMenu(Pool(), edit);

  QPointer<QWidget> editor = windows.EditorOf(Pool());
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->isVisible());
  auto* frame = editor->findChild<TSubListPropsFrame*>();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Object(), &Pool());
  // The frame's output browser is rooted at the pool's InArea, not at the pool itself.
  EXPECT_EQ(frame->OutputBrowser().RootObject(), Pool().InArea());

  // A second Edit on the same object reuses its window: EditorOf returns the pointer taken before,
  // and there is still only one frame.
  ChooseFromMenu(Pool(), edit);
  EXPECT_EQ(windows.EditorOf(Pool()), editor.data());
  EXPECT_EQ(window->findChildren<TSubListPropsFrame*>().size(), 1);

  window.reset();
  EXPECT_FALSE(editor);
}

}  // namespace
}  // namespace kyt::test
