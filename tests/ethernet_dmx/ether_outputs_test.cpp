/*
 * Checks the container that holds one wrapper per Ethernet DMX protocol: its Add Protocol menu,
 * how a new wrapper gets its areas and sockets, how a wrapper sends a block to its targets, how a
 * target's address text is parsed, and how wrappers, targets and block settings come back from the
 * settings store and from cloning. The fixture gives the container the fake network from the
 * shared protocol fixture, so sockets a wrapper binds show in network.SocketsBoundTo and its
 * datagrams in TakeSent. Targets hang under a wrapper as sub-objects, each naming a block index
 * and an IPv4 address.
 */
#include "ethernet_dmx/dmx_ether_outputs.h"

#include <gtest/gtest.h>

#include "ethernet_dmx/dmx_target.h"
#include "ethernet_dmx/ether_output_protocol.h"
#include "ethernet_dmx/ether_test_support.h"
#include "ethernet_dmx/ether_type_ids.h"
#include "ethernet_dmx/pathport_datagram.h"
#include "ethernet_dmx/shownet_output.h"
#include "ethernet_dmx/universe_patterns.h"
#include "ethernet_dmx/vorn_pool_protocol.h"
#include "platform/fake/memory_settings_store.h"
#include "connections/settings_store_values.h"

namespace kyt {
namespace {

class EtherOutputsTest : public test::EtherProtocolTest {
 protected:
  EtherOutputsTest() {
    // Done in the constructor, so every test's container already has the fake network before it
    // adds any protocol.
    outputs->SetNetwork(TEtherNetwork{&network, std::nullopt});
  }

  // Builds an enabled target for the given block and address and adds it under the wrapper. It
  // returns a reference so a test can change the target afterwards, as the send test does to
  // disable one.
  TDmxTarget& AddTarget(TEtherOutputProtocol& wrapper, std::uint8_t block, platform::Ipv4Address ip) {
    auto* target = Create<TDmxTarget>();
    target->SetBlockIndex(block);
    target->SetIp(ip);
    target->SetEnabled(true);
    wrapper.AddSub(target, false);
    return *target;
  }

  // Flattens one menu level to its captions and marks disabled items with " (off)", so a single
  // comparison checks both order and enabled state.
  static std::vector<std::string> Captions(const TVornMenuItems& items) {
    std::vector<std::string> captions;
    for (const TVornMenuItem& item : items) captions.push_back(item.Caption + (item.Enabled ? "" : " (off)"));
    return captions;
  }

  // Builds the row menu for the container itself; its last top-level item is the Add Protocol
  // submenu these tests look at.
  TVornMenuItems Menu() {
    TVornMenuItems menu;
    outputs->BuildMenu(nullptr, mkRow, TMenuContext{}, outputs.get(), 0, FK_Text, menu);
    return menu;
  }

  Owned<TDmxEtherOutputs> outputs = MakeOwned<TDmxEtherOutputs>();
};

// Some offered protocols are disabled. Once the pool protocol is added from the menu it drops out
// of the offer, leaving seven items with ART-NET first.
TEST_F(EtherOutputsTest, AddProtocolOffersEachProtocolNotWrappedYetAndOnlyThoseOfThisSystem) {
  TVornMenuItems menu = Menu();
  ASSERT_EQ(menu.back().Caption, "Add Protocol");
  EXPECT_EQ(Captions(menu.back().Items),
            (std::vector<std::string>{"VornNet DMX Pool", "ART-NET (off)", "AVAB UDP (off)", "Pathport",
                                      "Streaming ACN (off)", "Shownet", "SA Net (off)", "ETC Net2 (off)"}));
  TVornMenuItem pool = menu.back().Items.front();
  RunMenuItem(pool);
  ASSERT_EQ(outputs->WrapperCount(), 1);
  EXPECT_EQ(outputs->Wrapper(0)->RefKind(), VornPoolProtocolTypeId);
  menu = Menu();
  ASSERT_EQ(menu.back().Items.size(), 7u);
  EXPECT_EQ(menu.back().Items.front().Caption, "ART-NET");
}

// A new Pathport wrapper has 16 input blocks and an output area whose block 2 is already enabled
// on universe 1024. It binds no socket until the open-protocols message is dispatched; after that,
// a protocol added later binds its port straight away.
TEST_F(EtherOutputsTest, NewProtocolListensOnEveryUniverseOnceOpened) {
  TEtherOutputProtocol& wrapper = *outputs->AddProtocol(PathPortNetTypeId);
  EXPECT_EQ(wrapper.GetName(), "Pathport Network");
  EXPECT_EQ(wrapper.InArea()->BlockCount(), 16);
  TDmxArea& out = *wrapper.DataArea();
  EXPECT_TRUE(out.Block(2)->Enabled());
  EXPECT_EQ(out.Block(2)->Universe(), 1024);
  EXPECT_TRUE(network.SocketsBoundTo({platform::Ipv4Address::Any(), PathportPort}).empty());
  TObjectMessage open{vmOpenProtocols, vmOpenProtocolsCode};
  outputs->Dispatch(open);
  EXPECT_TRUE(outputs->Opened());
  EXPECT_EQ(network.SocketsBoundTo({platform::Ipv4Address::Any(), PathportPort}).size(), 1u);
  outputs->AddProtocol(VornPoolProtocolTypeId);
  EXPECT_EQ(network.SocketsBoundTo({platform::Ipv4Address::Any(), PoolPort}).size(), 1u) << "opened at once";
}

// With standard output off, a block goes only to enabled targets that have an address and name
// that block. Of the three targets for block 2, exactly one datagram is sent, to the node on the
// pool port, and block 3 with no target sends nothing.
TEST_F(EtherOutputsTest, WrapperWithoutStandardOutputSendsABlockOnlyToItsTarget) {
  TEtherOutputProtocol& wrapper = *outputs->AddProtocol(VornPoolProtocolTypeId);
  wrapper.SetTransmitStd(false);
  const platform::Ipv4Address node(10, 0, 0, 7);
  AddTarget(wrapper, 2, node);
  AddTarget(wrapper, 2, platform::Ipv4Address()).SetEnabled(true);  // no address: skipped
  AddTarget(wrapper, 2, platform::Ipv4Address(10, 0, 0, 8)).SetEnabled(false);
  // Discards anything sent during setup, so the count below holds only the two SendBlock calls.
  TakeSent();
  wrapper.SendBlock(*wrapper.InArea(), 2, 0);
  wrapper.SendBlock(*wrapper.InArea(), 3, 0);
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Destination, (platform::UdpEndpoint{node, PoolPort}));

  wrapper.SetTransmitStd(true);
  wrapper.SendBlock(*wrapper.InArea(), 3, 0);
  ASSERT_EQ(TakeSent().size(), 1u) << "block 3 goes to its group";
}

// The address text must be a complete dotted quad. A missing part, a part above 255, trailing
// space or a host name is refused and leaves the earlier address. Empty text is accepted and
// clears the address to Any. The block field offers 16 choices, and block 0 shows as "DmxBlock.1".
TEST_F(EtherOutputsTest, TargetAddressTextIsReadStrictly) {
  TEtherOutputProtocol& wrapper = *outputs->AddProtocol(VornPoolProtocolTypeId);
  TDmxTarget& target = AddTarget(wrapper, 0, platform::Ipv4Address(10, 0, 0, 7));
  // Wraps EditField for the address field, so each case below is one call returning whether the
  // edit was taken.
  auto edit = [&](const std::string& text) { return EditField(&target, true, FK_Text, 0, 0, &text, TargetField_Ip); };
  EXPECT_TRUE(edit("192.168.0.12"));
  EXPECT_EQ(target.GetFieldText(FK_Text, TargetField_Ip), "192.168.0.12");
  for (const char* typo : {"192.168.0", "192.168.0.256", "255.255.255.255 ", "host"}) {
    EXPECT_FALSE(edit(typo)) << typo;
    EXPECT_EQ(target.Ip(), platform::Ipv4Address(192, 168, 0, 12)) << typo;
  }
  EXPECT_TRUE(edit(""));
  EXPECT_TRUE(target.Ip().IsAny());
  EXPECT_EQ(target.GetFieldText(FK_ByteKind, TargetField_Block), "DmxBlock.1");
  EXPECT_EQ(target.GetFieldItems(FK_ByteKind, TargetField_Block).size(), 16u);
}

// Saves two wrappers under "Ethernet" and loads them into a fresh container. Order, protocol kind,
// transmit flag, the target, a changed group, a disabled block beside its still-enabled neighbour,
// and the Shownet output address all come back.
TEST_F(EtherOutputsTest, WrappersTargetsAndBlocksComeBackFromTheSettingsStore) {
  TEtherOutputProtocol& pool = *outputs->AddProtocol(VornPoolProtocolTypeId);
  pool.SetTransmitStd(false);
  AddTarget(pool, 4, platform::Ipv4Address(10, 0, 0, 7));
  pool.DataArea()->Block(1)->SetGroup(3);
  pool.DataArea()->Block(5)->SetEnabled(false);
  // The cast shows AddProtocol returns the Shownet-specific object for this kind.
  auto& shownet = dynamic_cast<TShownetOutput&>(*outputs->AddProtocol(ShowNetTypeId));
  shownet.SetOutputIp(platform::Ipv4Address(10, 1, 255, 255));

  platform::MemorySettingsStore file;
  TSettingsStoreValues store(file);
  outputs->SaveToStore(store, "Ethernet");

  auto loaded = MakeOwned<TDmxEtherOutputs>();
  loaded->SetNetwork(TEtherNetwork{&network, std::nullopt});
  loaded->LoadFromStore(store, "Ethernet");
  ASSERT_EQ(loaded->WrapperCount(), 2);
  TEtherOutputProtocol& pool2 = *loaded->Wrapper(0);
  EXPECT_EQ(pool2.RefKind(), VornPoolProtocolTypeId);
  EXPECT_FALSE(pool2.TransmitStd());
  ASSERT_EQ(pool2.SubCount(), 1);
  const auto& target = dynamic_cast<const TDmxTarget&>(*pool2.SubAt(0));
  EXPECT_EQ(target.BlockIndex(), 4);
  EXPECT_EQ(target.Ip(), platform::Ipv4Address(10, 0, 0, 7));
  EXPECT_TRUE(target.Enabled());
  EXPECT_EQ(pool2.DataArea()->Block(1)->Group(), 3);
  EXPECT_FALSE(pool2.DataArea()->Block(5)->Enabled());
  EXPECT_TRUE(pool2.DataArea()->Block(6)->Enabled());
  const auto* shownet2 = dynamic_cast<const TShownetOutput*>(loaded->Wrapper(1));
  ASSERT_TRUE(shownet2);
  EXPECT_EQ(shownet2->OutputIp(), platform::Ipv4Address(10, 1, 255, 255));
}

// After Clone, a target keeps its address, block index and enabled flag, and a pool protocol keeps
// both its input and output address texts.
TEST_F(EtherOutputsTest, StreamRecordsKeepTargetsAndBindAddresses) {
  auto target = MakeOwned<TDmxTarget>();
  target->SetIp(platform::Ipv4Address(10, 0, 0, 7));
  target->SetBlockIndex(5);
  target->SetEnabled(true);
  const auto copy = target->Clone();
  const auto& read = dynamic_cast<const TDmxTarget&>(*copy);
  EXPECT_EQ(read.Ip(), platform::Ipv4Address(10, 0, 0, 7));
  EXPECT_EQ(read.BlockIndex(), 5);
  EXPECT_TRUE(read.Enabled());

  auto pool = Make<TVornPoolProtocol>();
  pool->SetInputIp("10.0.0.1");
  pool->SetOutputIp("10.0.0.2");
  const auto poolCopy = pool->Clone();
  const auto& readPool = dynamic_cast<const TVornPoolProtocol&>(*poolCopy);
  EXPECT_EQ(readPool.InputIp(), "10.0.0.1");
  EXPECT_EQ(readPool.OutputIp(), "10.0.0.2");
}

}  // namespace
}  // namespace kyt
