#pragma once
// A started node collection on the in-memory network, with the notification layer of the control
// tests: the fixture of the widgets that show nodes.
#include <QCoreApplication>

#include <stdexcept>

#include "connections/register_connections.h"
#include "controls_test_support.h"
#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "kyt/kyt_wire.h"
#include "kyt/register_kyt.h"
#include "platform/fake/fake_network.h"

namespace kyt::test {

class NodeCollectionTest : public ControlsTest {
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
  }

  void TearDown() override {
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
};

}  // namespace kyt::test
