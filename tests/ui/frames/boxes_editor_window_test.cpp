// The main window opens the editor of predefined nodes from the collection row's context menu, in
// one non-modal window over it, through the window factory it installs on the browser.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <memory>

#include "connections/register_connections.h"
#include "kyt/kyt_boxes.h"
#include "kyt/register_kyt.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"
#include "ui/browser/vorn_browser.h"
#include "ui/images/image_data.h"
#include "ui/main_window/kyt_browser_app.h"
#include "ui/windows/object_windows.h"
#include "../main_window/window_test_support.h"

namespace kyt::test {
namespace {

// Every test opens the main window through `WindowTest` before it runs.
class BoxesEditorWindowTest : public WindowTest {
 protected:
  void SetUp() override { OpenWindow(); }

  // The entry of that caption on the collection row's context menu, or none.
  QAction* CollectionMenuEntry(const QString& caption) {
    TVornBrowser& browser = window->VornBrowser();
    // With no row for the collection the helper returns null without sending a click.
    const auto top = browser.Tree()->RowTop(browser.FindNode(&window->Boxes()));
    if (!top) return nullptr;
    QWidget* viewport = browser.Tree()->viewport();
    const QPoint point(20, *top + browser.Tree()->RowHeight() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &event);
    QAction* found = nullptr;
    // Unlike `Entry` in the browser tests, this keeps the last visible match rather than the
    // first.
    for (QAction* action : browser.PopupMenu()->actions())
      if (action->text() == caption && action->isVisible()) found = action;
    // The menu is hidden before returning, so a later trigger runs with no popup open.
    browser.PopupMenu()->hide();
    return found;
  }
};

TEST_F(BoxesEditorWindowTest, TheCollectionRowOpensOneEditorWindowTitledWithItsCaption) {
  TObjectWindows& windows = window->EditorWindows();
  // The browser's menu reaches the editors through this pointer to the main window's
  // `TObjectWindows`.
  EXPECT_EQ(window->VornBrowser().MenuWindow().Windows, &windows);
  EXPECT_TRUE(windows.HasEditor(window->Boxes()));

  QAction* edit = CollectionMenuEntry("Edit Ethernet Vornboxes");
  ASSERT_NE(edit, nullptr);
  edit->trigger();
  QWidget* opened = windows.EditorOf(window->Boxes());
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->isVisible());
  EXPECT_FALSE(opened->isModal());
  EXPECT_EQ(opened->windowTitle(), "Ethernet Vornboxes");
  EXPECT_NE(opened->findChild<QWidget*>("KytBoxesFrame"), nullptr);

  // Asking again shows the same window.
  QAction* again = CollectionMenuEntry("Edit Ethernet Vornboxes");
  ASSERT_NE(again, nullptr);
  again->trigger();
  EXPECT_EQ(windows.EditorOf(window->Boxes()), opened);
  // Searching from the main window finds one frame only, so the second trigger built no second
  // editor; it also shows that the editor is a child of the main window.
  EXPECT_EQ(window->findChildren<QWidget*>("KytBoxesFrame").size(), 1);
}

TEST_F(BoxesEditorWindowTest, ANodesEditorIsItsSetupWindowNotTheCollectionsEditor) {
  // A node added to the collection has an editor of its own, kept apart from the collection's.
  TKytBox* node = window->Boxes().AddPredefinedNode();
  EXPECT_TRUE(window->EditorWindows().HasEditor(*node));
  window->EditorWindows().OpenEditor(*node, 0);
  EXPECT_EQ(window->EditorWindows().EditorOf(window->Boxes()), nullptr);
  EXPECT_NE(window->EditorWindows().EditorOf(*node), nullptr);
}

TEST_F(BoxesEditorWindowTest, TheEditorWindowClosesWithTheMainWindow) {
  window->EditorWindows().OpenEditor(window->Boxes(), 0);
  // A `QPointer` becomes null once its widget is destroyed, so it shows whether the editor went
  // with the main window.
  QPointer<QWidget> opened = window->EditorWindows().EditorOf(window->Boxes());
  ASSERT_FALSE(opened.isNull());
  window.reset();
  EXPECT_TRUE(opened.isNull());
}

}  // namespace
}  // namespace kyt::test
