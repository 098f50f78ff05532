// A connection's registry values and its sections in a settings store.
#include "connections/connection_test_support.h"
#include "connections/settings_store_values.h"
#include "platform/fake/memory_registry.h"
#include "platform/fake/memory_settings_store.h"

namespace kyt::test {
namespace {

using platform::MemoryRegistry;
using platform::MemorySettingsStore;

class ConnectionRegistryTest : public ConnectionTest {
 protected:
  // An in-memory registry, so values written by one connection can be read back by another.
  MemoryRegistry registry;
  platform::RegistryKey key = registry.Key("Software/kyt2-setip/Link");
};

TEST_F(ConnectionRegistryTest, SavingWithMidiOffWritesOnlyDenyRemoteAdmin) {
  Owned<TTestConnection> connection = Make<TTestConnection>();
  connection->SetTimeCode(3);
  connection->SetMidiInName("Box\\In 1");
  connection->SaveSettings(key);
  // With MIDI off, only this value is written, even though a time code and a MIDI input were set.
  EXPECT_EQ(key.ValueNames(), std::vector<std::string>{"Deny Remote Admin"});
  EXPECT_EQ(key.ReadBool("Deny Remote Admin"), false);
}

TEST_F(ConnectionRegistryTest, MidiSettingsComeBack) {
  Owned<TTestConnection> saved = Make<TTestConnection>();
  saved->SetMidi(true);
  saved->SetTimeCode(3);
  saved->SetTimeAsHour(true);
  saved->SetDenyRemoteAdmin(true);
  saved->SetMidiInName("Box\\In 1");
  saved->SetMidiOutName("Box\\Out 2");
  saved->SetTcSourceName("Clock");
  saved->SaveSettings(key);

  Owned<TTestConnection> loaded = Make<TTestConnection>();
  // With MIDI on, every setting survives a save and a load.
  loaded->LoadSettings(key);
  EXPECT_TRUE(loaded->Midi());
  EXPECT_EQ(loaded->TimeCode(), 3);
  EXPECT_TRUE(loaded->TimeAsHour());
  EXPECT_TRUE(loaded->DenyRemoteAdmin());
  EXPECT_EQ(loaded->MidiInName(), "Box\\In 1");
  EXPECT_EQ(loaded->MidiOutName(), "Box\\Out 2");
  EXPECT_EQ(loaded->TcSourceName(), "Clock");
}

TEST_F(ConnectionRegistryTest, TurningMidiOffSticksAcrossSaves) {
  Owned<TTestConnection> connection = Make<TTestConnection>();
  connection->SetMidi(true);
  connection->SaveSettings(key);
  connection->SetMidi(false);
  // The second save, with MIDI off, must override the first, so the reloaded connection reads MIDI
  // off.
  connection->SaveSettings(key);
  Owned<TTestConnection> loaded = Make<TTestConnection>();
  loaded->LoadSettings(key);
  EXPECT_FALSE(loaded->Midi());
}

// Without a stored MIDI setting, the time-as-hour flag and the input name are ignored, while the
// time code and deny-remote-admin are read.
TEST_F(ConnectionRegistryTest, WithoutMidiOnlyTimeCodeAndDenyRemoteAdminAreRead) {
  key.WriteInteger("TimeCode", 2);
  key.WriteBool("Time As Hour", true);
  key.WriteString("Midi In", "Box\\In 1");
  key.WriteBool("Deny Remote Admin", true);
  Owned<TTestConnection> loaded = Make<TTestConnection>();
  loaded->LoadSettings(key);
  EXPECT_EQ(loaded->TimeCode(), 2);
  EXPECT_FALSE(loaded->TimeAsHour());
  EXPECT_EQ(loaded->MidiInName(), "");
  EXPECT_TRUE(loaded->DenyRemoteAdmin());
}

TEST_F(ConnectionRegistryTest, MissingValuesLeaveTheSettingsAlone) {
  Owned<TTestConnection> loaded = Make<TTestConnection>();
  loaded->SetTimeCode(1);
  loaded->SetDenyRemoteAdmin(true);
  // An out-of-range time code is rejected. The missing deny-remote-admin value leaves the current
  // true.
  key.WriteInteger("TimeCode", 300);  // no time-code mode; not a byte either
  loaded->LoadSettings(key);
  EXPECT_EQ(loaded->TimeCode(), 1);
  EXPECT_TRUE(loaded->DenyRemoteAdmin());
}

class ConnectionStoreTest : public ConnectionTest {
 protected:
  MemorySettingsStore store;
  // Wraps the memory store in the values interface that SaveToStore and LoadFromStore use.
  TSettingsStoreValues values{store};
};

TEST_F(ConnectionStoreTest, ConnectionAndBlockValuesAreWritten) {
  Owned<TTestConnection> connection = Make<TTestConnection>("Link");
  connection->CreateInArea(2, 1);
  connection->CreateOutArea(1, 0);
  TDmxBlock& in2 = *connection->InArea()->Block(1);
  in2.SetEnabled(true);
  in2.SetGroup(4);
  in2.SetUniverse(9);
  in2.SetId(5);
  in2.SetSourceKind(2);
  connection->OutArea()->Block(0)->SetName("");
  connection->SaveToStore(values, "Links\\Link");

  // The connection section holds its class name, its name and both block counts.
  EXPECT_EQ(store.Keys("Links\\Link"), (std::vector<std::string>{"SClass", "Name", "NumIn", "NumOut"}));
  EXPECT_EQ(store.ReadString("Links\\Link", "SClass", ""), "TTestConnection");
  EXPECT_EQ(store.ReadInteger("Links\\Link", "NumIn", -1), 2);
  EXPECT_EQ(store.ReadInteger("Links\\Link", "NumOut", -1), 1);
  const std::string section = "Links\\Link\\In2";
  // Block sections are numbered from 1. S holds 2 without being set, matching this second block.
  EXPECT_EQ(store.Keys(section), (std::vector<std::string>{"Name", "Enabled", "G", "U", "S", "ID", "SK"}));
  // An unnamed block gets a name built from the connection name and the block number.
  EXPECT_EQ(store.ReadString(section, "Name", ""), "Link.DmxBlock.2");
  EXPECT_TRUE(store.ReadBool(section, "Enabled", false));
  EXPECT_EQ(store.ReadInteger(section, "G", -1), 4);
  EXPECT_EQ(store.ReadInteger(section, "U", -1), 9);
  EXPECT_EQ(store.ReadInteger(section, "S", -1), 2);
  EXPECT_EQ(store.ReadInteger(section, "ID", -1), 5);
  EXPECT_EQ(store.ReadInteger(section, "SK", -1), 2);
  // A block without a name has no "Name".
  EXPECT_FALSE(store.ValueExists("Links\\Link\\Out1", "Name"));
  EXPECT_TRUE(store.ValueExists("Links\\Link\\Out1", "Enabled"));
}

TEST_F(ConnectionStoreTest, ValuesComeBackIntoNewAreas) {
  Owned<TTestConnection> saved = Make<TTestConnection>("Link");
  saved->CreateInArea(2, 0);
  saved->CreateOutArea(3, 1);
  saved->OutArea()->Block(2)->SetEnabled(true);
  saved->OutArea()->Block(2)->SetUniverse(40);
  saved->OutArea()->Block(2)->SetName("Stage");
  saved->SaveToStore(values, "Link");

  Owned<TTestConnection> loaded = Make<TTestConnection>();
  loaded->LoadFromStore(values, "Link");
  EXPECT_EQ(loaded->GetName(), "Link");
  ASSERT_NE(loaded->InArea(), nullptr);
  ASSERT_NE(loaded->OutArea(), nullptr);
  // The areas are rebuilt with the stored block counts.
  EXPECT_EQ(loaded->InArea()->BlockCount(), 2);
  EXPECT_EQ(loaded->OutArea()->BlockCount(), 3);
  // The areas are made with the stored counts and fixed options, not the saved ones.
  EXPECT_EQ(loaded->InArea()->SourceFilter(), 1);
  EXPECT_EQ(loaded->OutArea()->NoRelay(), 0);
  const TDmxBlock& stage = *loaded->OutArea()->Block(2);
  EXPECT_EQ(stage.NameOrEmpty(), "Stage");
  EXPECT_TRUE(stage.Enabled());
  EXPECT_EQ(stage.Universe(), 40);
  // The block at index 2 gets number 3. Blocks that were not changed stay disabled.
  EXPECT_EQ(stage.Number(), 3);
  EXPECT_FALSE(loaded->OutArea()->Block(0)->Enabled());
}

TEST_F(ConnectionStoreTest, MissingBlockValuesTakeTheirDefaults) {
  store.WriteInteger("Link", "NumOut", 3);
  Owned<TTestConnection> loaded = Make<TTestConnection>("Link");
  loaded->LoadFromStore(values, "Link");
  // With no NumIn, no in area is made.
  EXPECT_EQ(loaded->InArea(), nullptr);
  ASSERT_NE(loaded->OutArea(), nullptr);
  for (std::int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TDmxBlock& block = *loaded->OutArea()->Block(i);
    EXPECT_FALSE(block.Enabled());
    EXPECT_EQ(block.Group(), 0);
    // Missing values default to off or 0, except that each block's universe equals its index and
    // its number is its index + 1.
    EXPECT_EQ(block.Universe(), i);
    EXPECT_EQ(block.Number(), i + 1);
    EXPECT_EQ(block.Id(), 0);
    EXPECT_EQ(block.SourceKind(), 0);
  }
}

TEST_F(ConnectionStoreTest, DamagedCountsAndValuesAreCut) {
  store.WriteInteger("Link", "NumIn", -4);
  store.WriteInteger("Link", "NumOut", 1'000'000);
  store.WriteInteger("Link\\Out1", "U", 70000);
  store.WriteInteger("Link\\Out1", "SK", 7);
  Owned<TTestConnection> loaded = Make<TTestConnection>("Link");
  loaded->LoadFromStore(values, "Link");
  // A negative count makes no area, and too large a count is cut to 1024.
  EXPECT_EQ(loaded->InArea(), nullptr);
  ASSERT_NE(loaded->OutArea(), nullptr);
  EXPECT_EQ(loaded->OutArea()->BlockCount(), 1024);
  // A universe above 16 bits is cut to 0xFFFF, and an unknown source kind falls back to 0.
  EXPECT_EQ(loaded->OutArea()->Block(0)->Universe(), 0xFFFF);
  EXPECT_EQ(loaded->OutArea()->Block(0)->SourceKind(), 0);
}

}  // namespace
}  // namespace kyt::test
