#pragma once
// Endpoints of the console link on the in-memory network, with the test thread as main thread:
// Pump plays the event loop (posted sends, datagram delivery) until a condition holds.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "console/console_link.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/manual_clock.h"

namespace kyt::test {

// Short waits, so retries and give-ups happen in milliseconds.
inline console::LinkTiming FastTiming() {
  console::LinkTiming timing;
  timing.ReplyWaitMs = 150;
  timing.ConnectRetryMs = 20;
  timing.ConnectedSettleMs = 5;
  timing.NegativeAckDelayMs = 1;
  timing.QueueRetryMs = 1;
  timing.StopCheckMs = 10;
  return timing;
}

// The IPX node of host 10.0.0.<last>.
inline console::IpxNode TestNode(std::uint8_t last) {
  return console::NodeOfIpv4(platform::Ipv4Address(10, 0, 0, last));
}

class LinkRig {
 public:
  static constexpr platform::Ipv4Address kBroadcast{10, 0, 0, 255};

  LinkRig() {
    network_.SetHostAddress(platform::Ipv4Address(10, 0, 0, 1));
    network_.SetHostNetmask(platform::Ipv4Address(255, 255, 255, 0));
  }

  static platform::InterfaceAddress Interface(std::uint8_t last) {
    return {platform::Ipv4Address(10, 0, 0, last), platform::Ipv4Address(255, 255, 255, 0), kBroadcast, false};
  }

  std::unique_ptr<console::ConsoleLink> MakeLink(std::uint8_t last, console::LinkTiming timing = FastTiming()) {
    return std::make_unique<console::ConsoleLink>(console::ConsoleLink::Services{network_, dispatcher_, clock_},
                                                  Interface(last), timing);
  }

  // Runs posted work and delivers datagrams until the condition holds; false after `limit`.
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::size_t ran = dispatcher_.RunPending();
      const std::size_t delivered = network_.DeliverPending();
      if (done()) return true;
      if (ran == 0 && delivered == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  platform::FakeNetwork& Network() { return network_; }
  platform::FakeDispatcher& Dispatcher() { return dispatcher_; }
  platform::ManualClock& Clock() { return clock_; }

 private:
  platform::FakeNetwork network_;
  platform::FakeDispatcher dispatcher_;
  platform::ManualClock clock_{1'000'000};
};

}  // namespace kyt::test
