#pragma once
// Ethernet DMX protocols on the in-memory network: a fixture that registers the classes, hands the
// protocols the network and a clock, and puts datagrams from other hosts on the wire.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dmx/dmx_area.h"
#include "ethernet_dmx/dmx_ether_protocol.h"
#include "ethernet_dmx/register_ethernet_dmx.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/manual_clock.h"

namespace kyt::test {

using platform::Ipv4Address;
using platform::UdpEndpoint;
using Bytes = std::vector<std::uint8_t>;

inline constexpr Ipv4Address PeerIp{10, 0, 0, 9};

class EtherProtocolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterEthernetDmxTypes(); }

  template <class T>
  Owned<T> Make() {
    Owned<T> protocol = MakeOwned<T>();
    protocol->SetClock(&clock);
    protocol->SetNetwork(TEtherNetwork{&network, std::nullopt});
    return protocol;
  }

  // A datagram from another host, delivered at once.
  void Hear(Bytes bytes, UdpEndpoint to, Ipv4Address from = PeerIp) {
    network.Inject({{from, to.Port}, to, std::move(bytes)});
    network.DeliverPending();
  }

  std::vector<platform::FakeNetwork::Datagram> TakeSent() {
    std::vector<platform::FakeNetwork::Datagram> sent = network.SentLog();
    network.ClearSentLog();
    return sent;
  }

  // Enables the block and gives it its address.
  static TDmxBlock& Block(TDmxArea& area, std::int32_t index, std::uint16_t group, std::uint16_t universe) {
    TDmxBlock& block = *area.Block(index);
    block.SetGroup(group);
    block.SetUniverse(universe);
    block.SetEnabled(true);
    return block;
  }

  platform::ManualClock clock{1'000'000};
  platform::FakeNetwork network;
};

}  // namespace kyt::test
