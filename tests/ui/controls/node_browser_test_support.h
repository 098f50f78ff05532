#pragma once
// A browser in column mode over a started node collection on the in-memory network: the fixture of
// the tests that work on node rows.
#include <memory>
#include <string>
#include <vector>

#include "node_collection_test_support.h"
#include "ui/browser/vorn_browser.h"

namespace kyt::test {

class NodeBrowserTest : public NodeCollectionTest {
 protected:
  void SetUp() override {
    NodeCollectionTest::SetUp();
    browser = std::make_unique<TVornBrowser>(Listeners(), StatusList(), timers);
    browser->OnError = [this](const std::string& message) { errors.push_back(message); };
    browser->SetWithColumns(true);
    browser->resize(1200, 300);
    browser->SetRootObject(boxes.get());
    browser->show();
  }

  void TearDown() override {
    browser.reset();
    NodeCollectionTest::TearDown();
  }

  std::unique_ptr<TVornBrowser> browser;
  std::vector<std::string> errors;  // what the browser reported
};

}  // namespace kyt::test
