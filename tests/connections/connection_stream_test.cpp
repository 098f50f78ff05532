// A connection written to an object stream and read back, with both DMX areas.
#include "connections/connection_test_support.h"
#include "dmx/area_registry.h"
#include "dmx/source_list.h"
#include "model/errors.h"

namespace kyt::test {
namespace {

class ConnectionStreamTest : public ConnectionTest {
 protected:
  // Writes the connection and reads it back; with freeOriginal the original is gone before, so that
  // its blocks' names are not met twice when sources are bound.
  Owned<TTestConnection> ReadBack(Owned<TTestConnection>& original, bool withIds = false, bool freeOriginal = false) {
    bytes = Written(original.get(), withIds);
    if (freeOriginal) original.reset();
    return ReadAs<TTestConnection>(bytes, withIds);
  }

  std::vector<std::uint8_t> bytes;
};

TEST_F(ConnectionStreamTest, BothAreasComeBackOwnedByTheLoadedConnection) {
  Owned<TTestConnection> original = Make<TTestConnection>("Link");
  original->CreateInArea(3, 1);
  original->CreateOutArea(2, 1);
  original->OutArea()->Block(1)->SetEnabled(true);
  original->OutArea()->Block(1)->SetUniverse(7);
  original->InArea()->Block(0)->SetSourceByText(FullName(*original->OutArea()->Block(1)));

  Owned<TTestConnection> loaded = ReadBack(original, false, true);
  const TDmxArea* in = loaded->InArea();
  const TDmxArea* out = loaded->OutArea();
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(in->Owner(), loaded.get());
  EXPECT_EQ(out->Owner(), loaded.get());
  EXPECT_TRUE(in->IsIn());
  EXPECT_TRUE(out->IsOut());
  EXPECT_EQ(in->BlockCount(), 3);
  EXPECT_EQ(out->BlockCount(), 2);
  EXPECT_EQ(in->SourceFilter(), 1);
  EXPECT_EQ(out->NoRelay(), 1);
  EXPECT_EQ(out->Block(1)->GetName(), "Link.DmxBlock.2");
  EXPECT_EQ(out->Block(1)->Owner(), out);
  EXPECT_TRUE(out->Block(1)->Enabled());
  EXPECT_EQ(out->Block(1)->Universe(), 7);
  EXPECT_NE(out->Block(0)->StatusWord() & BlockNoRelay, 0u);
  EXPECT_TRUE(AreaRegistry().Contains(in));
  EXPECT_TRUE(AreaRegistry().Contains(out));

  // The In block's reference is bound again, now to the loaded Out block.
  const TAcnDevs* sources = in->Block(0)->Sources();
  ASSERT_NE(sources, nullptr);
  ASSERT_EQ(sources->ReferenceCount(), 1);
  EXPECT_EQ(sources->ReferenceAt(0)->Source(), out->Block(1));
  EXPECT_EQ(sources->Owner(), in->Block(0));
  EXPECT_EQ(out->Block(0)->Sources(), nullptr);
}

TEST_F(ConnectionStreamTest, SettingsAndStateComeBack) {
  Owned<TTestConnection> original = Make<TTestConnection>("Link");
  original->SetMidi(true);
  original->SetTimeCode(2);
  original->SetTimeAsHour(true);
  original->SetDenyRemoteAdmin(true);
  original->SetMidiInName("Box\\In 1");
  original->SetMidiOutName("Box\\Out 1");
  original->SetTcSourceName("Clock");
  original->SetReceiving(true);

  for (bool withIds : {false, true}) {
    SCOPED_TRACE(withIds ? "id mode" : "plain");
    Owned<TTestConnection> loaded = ReadBack(original, withIds);
    EXPECT_EQ(loaded->GetName(), "Link");
    EXPECT_TRUE(loaded->Midi());
    EXPECT_EQ(loaded->TimeCode(), 2);
    EXPECT_TRUE(loaded->TimeAsHour());
    EXPECT_TRUE(loaded->DenyRemoteAdmin());
    EXPECT_EQ(loaded->MidiInName(), "Box\\In 1");
    EXPECT_EQ(loaded->MidiOutName(), "Box\\Out 1");
    EXPECT_EQ(loaded->TcSourceName(), "Clock");
    EXPECT_TRUE(loaded->Online());
    EXPECT_TRUE(loaded->Receiving());
    EXPECT_EQ(loaded->InArea(), nullptr);
    EXPECT_EQ(loaded->OutArea(), nullptr);
  }
}

TEST_F(ConnectionStreamTest, AreasFollowTheConfigurationRecordAsObjectRecords) {
  Owned<TTestConnection> original = Make<TTestConnection>();
  original->CreateOutArea(1, 0);
  TSWriter plain;
  plain.Put(original.get());
  const std::vector<std::uint8_t> written = plain.TakeBytes();
  // No In area: a 32-bit 0, then the Out area's record, which starts with its type id.
  const std::size_t outRecord = written.size() - Written(original->OutArea()).size();
  ASSERT_GE(outRecord, 4u);
  auto bytesAt = [&](std::size_t at) {
    return std::vector<std::uint8_t>(written.begin() + at, written.begin() + at + 4);
  };
  EXPECT_EQ(bytesAt(outRecord - 4), Bytes({0, 0, 0, 0}));
  EXPECT_EQ(bytesAt(outRecord), Bytes({0x96, 0x01, 0, 0}));  // 406
}

TEST_F(ConnectionStreamTest, AnAreaSlotHoldingAnotherClassIsRefused) {
  // A connection record whose In-area slot holds a plain configuration object.
  Owned<TTestConnection> original = Make<TTestConnection>();
  std::vector<std::uint8_t> record = Written(original.get());
  record.resize(record.size() - 8);  // drop the two empty area records
  Owned<TVornObject> stranger = MakeOwned<TVornObject>();
  const std::vector<std::uint8_t> strangerRecord = Written(stranger.get());
  record.insert(record.end(), strangerRecord.begin(), strangerRecord.end());
  record.insert(record.end(), 4, 0);
  TSReader reader(record);
  EXPECT_THROW(reader.Get(), EStreamError);
}

TEST_F(ConnectionStreamTest, DestroyingTheConnectionTakesItsAreasOutOfTheRegistry) {
  Owned<TTestConnection> connection = Make<TTestConnection>();
  connection->CreateInArea(1, 1);
  connection->CreateOutArea(1, 0);
  const TDmxArea* in = connection->InArea();
  const TDmxArea* out = connection->OutArea();
  connection.reset();
  EXPECT_FALSE(AreaRegistry().Contains(in));
  EXPECT_FALSE(AreaRegistry().Contains(out));
}

TEST_F(ConnectionStreamTest, IterateWalksTheAreasAfterTheOwnTree) {
  Owned<TTestConnection> connection = Make<TTestConnection>("Link");
  connection->CreateInArea(1, 1);
  connection->CreateOutArea(2, 0);
  std::vector<TVornObject*> visited;
  connection->ForEachInTree([&](TVornObject* o) { visited.push_back(o); return false; }, itAll);
  // The connection, the In area with its block and that block's source list, the Out area and its blocks.
  ASSERT_EQ(visited.size(), 7u);
  EXPECT_EQ(visited[0], connection.get());
  EXPECT_EQ(visited[1], connection->InArea());
  EXPECT_EQ(visited[2], connection->InArea()->Block(0));
  EXPECT_EQ(visited[3], connection->InArea()->Block(0)->Sources());
  EXPECT_EQ(visited[4], connection->OutArea());
  // The walk stops at the first hit.
  TVornObject* hit = connection->ForEachInTree([](TVornObject* o) { return o->GetName() == "Link.DmxBlock.2"; },
                                               itAll, true);
  EXPECT_EQ(hit, connection->OutArea()->Block(1));
  // Only the object itself: the areas are not visited.
  visited.clear();
  connection->ForEachInTree([&](TVornObject* o) { visited.push_back(o); return false; }, itSelf);
  EXPECT_EQ(visited.size(), 1u);
}

}  // namespace
}  // namespace kyt::test
