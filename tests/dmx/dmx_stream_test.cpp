// DMX blocks, areas and source lists in object streams.
#include "connections/connection_test_support.h"
#include "dmx/source_list.h"
#include "model/errors.h"

namespace kyt::test {
namespace {

using DmxStreamTest = ConnectionTest;

TEST_F(DmxStreamTest, AnAreaComesBackWithItsBlocksAndTheirSources) {
  Owned<TDmxArea> area = MakeOwned<TDmxArea>(akIn);
  area->SetName("Inputs");
  area->SetCount(2);
  area->SetSourceFilter(1);
  // Block(1) is the second block; after the read it is named "DmxBlock.2", so block names count
  // from one.
  TDmxBlock& block = *area->Block(1);
  block.SetEnabled(true);
  block.SetTestPattern(true);
  block.SetGroup(3);
  block.SetUniverse(300);
  // The text splits at the backslash into device and source name; the reference read back has
  // device "Node" and source "Stage".
  block.SetSourceByText("Node\\Stage");
  TDeviceRef& reference = *block.Sources()->ReferenceAt(0);
  const std::uint16_t priority = 9;
  // Priority goes through the generic field setter as a pointer to a 16-bit word, matching
  // FK_Word; the read-back expects 9.
  reference.SetField(FK_Word, RefField_Priority, false, &priority);

  const std::vector<std::uint8_t> bytes = Written(area.get());
  // The original is destroyed before reading, so the owner checks below can only match objects the
  // read built.
  area.reset();
  Owned<TDmxArea> loaded = ReadAs<TDmxArea>(bytes);
  EXPECT_EQ(loaded->AreaKind(), akIn);
  EXPECT_EQ(loaded->SourceFilter(), 1);
  ASSERT_EQ(loaded->BlockCount(), 2);
  TDmxBlock& back = *loaded->Block(1);
  EXPECT_EQ(back.Owner(), loaded.get());
  EXPECT_EQ(back.GetName(), "DmxBlock.2");  // an area without an owner names its blocks plainly
  EXPECT_TRUE(back.Enabled());
  EXPECT_TRUE(back.TestPattern());
  EXPECT_EQ(back.Group(), 3);
  EXPECT_EQ(back.Universe(), 300);
  EXPECT_EQ(back.SourceFilter(), 1);
  ASSERT_NE(back.Sources(), nullptr);
  EXPECT_EQ(back.Sources()->Owner(), &back);
  ASSERT_EQ(back.Sources()->ReferenceCount(), 1);
  const TDeviceRef& referenceBack = *back.Sources()->ReferenceAt(0);
  EXPECT_EQ(referenceBack.Owner(), back.Sources());
  EXPECT_EQ(referenceBack.SourceDevice(), "Node");
  EXPECT_EQ(referenceBack.SourceName(), "Stage");
  // None of source type, size or timeout was set before writing, so these checks pin the values a
  // reference read from the stream ends up with.
  EXPECT_EQ(referenceBack.SourceTypeId(), DmxBlockTypeId);
  EXPECT_EQ(referenceBack.Priority(), 9);
  EXPECT_EQ(referenceBack.Size(), 512);
  EXPECT_DOUBLE_EQ(referenceBack.Timeout(), 6.0 / 86400.0);
}

// Pins the exact bytes of a block record. Both 16-bit numbers go out low byte first, so group
// 0x0102 appears as 0x02, 0x01 and universe 0x0304 as 0x04, 0x03.
TEST_F(DmxStreamTest, BlockRecordLayout) {
  Owned<TDmxBlock> block = MakeOwned<TDmxBlock>();
  block->SetName("b");
  block->SetGroup(0x0102);
  block->SetUniverse(0x0304);
  EXPECT_EQ(Written(block.get()), Bytes({
                                      0x91, 0x01, 0, 0,  // 401
                                      0x80, 0x01, 'b',   // name
                                      0, 0, 0, 0,        // status word
                                      0, 0, 0, 0,        // pending data
                                      0,                 // persisted byte
                                      0,                 // enabled
                                      0,                 // test pattern
                                      0,                 // source filter
                                      0x02, 0x01,        // group
                                      0x04, 0x03,        // universe
                                      0, 0, 0, 0,        // no source list
                                  }));
}

// Each case writes a record that puts a plain TVornObject inside a DMX record, and reading it back
// must throw EStreamError instead of accepting it.
TEST_F(DmxStreamTest, ForeignObjectsInsideAreasAndSourceListsAreRefused) {
  Owned<TVornObject> stranger = MakeOwned<TVornObject>();
  // The stranger's record is kept as raw bytes so it can be spliced into a block record in the
  // last case.
  const std::vector<std::uint8_t> strangerRecord = Written(stranger.get());
  // An area whose sub-object collection holds a plain configuration object.
  Owned<TDmxArea> area = MakeOwned<TDmxArea>(akOut);
  area->EnsureSubObjects();
  area->AddSub(Create<TVornObject>(), false);
  EXPECT_THROW(ReadAs<TDmxArea>(Written(area.get())), EStreamError);
  // A source list holding one.
  Owned<TAcnDevs> sources = MakeOwned<TAcnDevs>();
  sources->EnsureSubObjects();
  sources->AddSub(Create<TVornObject>(), false);
  EXPECT_THROW(ReadAs<TAcnDevs>(Written(sources.get())), EStreamError);
  // A block whose source list record holds something else.
  Owned<TDmxBlock> block = MakeOwned<TDmxBlock>();
  std::vector<std::uint8_t> blockRecord = Written(block.get());
  // Drops the last four bytes, which the layout test shows are the empty source-list slot, and
  // appends the stranger's whole record in their place, so the reader meets a TVornObject where a
  // source list belongs.
  blockRecord.resize(blockRecord.size() - 4);
  blockRecord.insert(blockRecord.end(), strangerRecord.begin(), strangerRecord.end());
  EXPECT_THROW(ReadAs<TDmxBlock>(blockRecord), EStreamError);
}

}  // namespace
}  // namespace kyt::test
