#pragma once
// A browser in column mode over a started node collection on the in-memory network: the fixture of
// the tests that work on node rows.
#include <QCoreApplication>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "connections/register_connections.h"
#include "controls_test_support.h"
#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "kyt/kyt_wire.h"
#include "kyt/register_kyt.h"
#include "platform/fake/fake_network.h"
#include "ui/browser/vorn_browser.h"

namespace kyt::test {

class NodeBrowserTest : public ControlsTest {
 protected:
  static void SetUpTestSuite() {
    ControlsTest::SetUpTestSuite();
    RegisterConnectionTypes();
    RegisterKytTypes();
  }

  void SetUp() override {
    ControlsTest::SetUp();
    boxes = MakeOwned<TKytBoxes>();
    boxes->SetClock(&clock);
    boxes->Start(TKytNetwork{&network, &timers, std::nullopt});
    browser = std::make_unique<TVornBrowser>(Listeners(), StatusList(), timers);
    browser->OnError = [this](const std::string& message) { errors.push_back(message); };
    browser->SetWithColumns(true);
    browser->resize(1200, 300);
    browser->SetRootObject(boxes.get());
    browser->show();
  }

  void TearDown() override {
    browser.reset();
    boxes.reset();
    ControlsTest::TearDown();
  }

  // The node a status reply from the address makes or refreshes.
  TKytBox& Hear(const KytStatusReply& reply, platform::Ipv4Address from) {
    boxes->HandleReplyDatagram(EncodeStatusReply(reply), from);
    QCoreApplication::processEvents();
    auto* node = dynamic_cast<TKytBox*>(boxes->FindByMac(reply.Mac));
    if (!node) throw std::runtime_error("the reply made no node");
    return *node;
  }

  platform::FakeNetwork network;
  Owned<TKytBoxes> boxes;
  std::unique_ptr<TVornBrowser> browser;
  std::vector<std::string> errors;  // what the browser reported
};

}  // namespace kyt::test
