/*
 * Sets up and drives the browser fixture. Once per suite it makes a widget application. For each
 * test it installs notifications before building a shown 600 by 300 browser, and it provides
 * helpers that build a named object tree, show it, paint it, read back its rows and set focus.
 * TearDown frees the root, then the browser, then uninstalls notifications, the reverse of SetUp.
 */
#include "browser_test_support.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include "widget_application.h"

namespace kyt::test {

void BrowserTest::SetUpTestSuite() {
  EnsureWidgetApplication();
  // Windows remember their geometry in the settings: the test folder, not the user's.
  QStandardPaths::setTestModeEnabled(true);
}

void BrowserTest::SetUp() {
  // Notifications are installed before the browser is built on the center's listeners and status
  // list.
  center.InstallNotification();
  browser = std::make_unique<TVornBrowser>(center.Listeners(), center.StatusList(), timers);
  browser->resize(600, 300);
  browser->show();
}

void BrowserTest::TearDown() {
  // The order reverses SetUp: objects first, then the browser, then the notification layer.
  root.reset();
  browser.reset();
  center.UninstallNotification();
}

TTestItem* BrowserTest::MakeRoot(int count) {
  root.reset(Create<TTestItem>());
  root->SetName("root");
  // Called even for count 0, so an empty root has a sub-object list for later AddItem and
  // InsertSubAt calls to fill.
  root->EnsureSubObjects();
  // Children are added unannounced, before any browser shows the root.
  for (int i = 0; i < count; ++i) AddItem(root.get(), "c" + std::to_string(i), false);
  return root.get();
}

void BrowserTest::ShowRoot(TVornObject* object) {
  browser->SetRootObject(object);
  Paint();
}

QImage BrowserTest::Paint() {
  QWidget* viewport = Tree().viewport();
  QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  viewport->render(&image);
  return image;
}

std::vector<TVornObject*> BrowserTest::Rows() {
  std::vector<TVornObject*> rows;
  // Reads the rows in display order through RowAt, so children of collapsed nodes are not
  // included.
  for (int row = 0; row < Tree().RowCount(); ++row) rows.push_back(Tree().RowAt(row)->Object);
  return rows;
}

std::vector<std::string> BrowserTest::RowNames() {
  std::vector<std::string> names;
  for (TVornObject* object : Rows()) names.push_back(object->GetName());
  return names;
}

void BrowserTest::AdvanceMs(std::int64_t ms) {
  timers.Advance(ms);
  QCoreApplication::processEvents();
}

void BrowserTest::Focus(TVornObject* object, int column) {
  TBrowserNode* node = browser->FindNode(object);
  ASSERT_NE(node, nullptr);
  Tree().SetFocus(node, column);
  // Clears the selection before selecting, so the focused node ends up as the only selected one.
  Tree().ClearSelection();
  Tree().Select(node, true);
}

}  // namespace kyt::test
