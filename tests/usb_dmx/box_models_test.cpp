// The table of known box models: the built-in ids and those a setting adds.
#include <gtest/gtest.h>

#include "usb_dmx/box_models.h"

namespace kyt::test {
namespace {

// Checks how BoxModelTable reads a setting of vendor:product=model entries, in hex, separated by
// spaces or commas, and adds them to the built-in models. Entries it cannot read are kept word for
// word in Rejected. In this test these are an unknown model, a missing model, a non-hex id and a
// vendor over 16 bits. The model decides the shape: model 2 gives four ports with MIDI, model 3
// gives two ports without.
TEST(BoxModelsTest, TheSettingAddsReadableEntriesAndNamesTheOthers) {
  const TBoxModelTable table = BoxModelTable(" 1234:00aB=2,ffff:0001=3 12:34=9, 1234:5678, zz:0001=2 10000:1=2 ");
  ASSERT_EQ(table.Models.size(), BuiltInBoxModels().size() + 2);
  const TBoxModel* added = table.Find(0x1234, 0x00AB);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Model, 2);
  EXPECT_EQ(added->PortCount, 4);
  EXPECT_TRUE(added->HasMidi);
  const TBoxModel* twoPorts = table.Find(0xFFFF, 0x0001);
  ASSERT_NE(twoPorts, nullptr);
  EXPECT_EQ(twoPorts->PortCount, 2);
  EXPECT_FALSE(twoPorts->HasMidi);
  EXPECT_EQ(table.Rejected, (std::vector<std::string>{"12:34=9", "1234:5678", "zz:0001=2", "10000:1=2"}));
  // KnowsProduct looks only at the product id, so the rejected 1234:5678 leaves 0x5678 unknown.
  EXPECT_TRUE(table.KnowsProduct(0x00AB));
  EXPECT_FALSE(table.KnowsProduct(0x5678));
}

// With an empty setting the table equals the built-in one. Each built-in entry's port count must
// agree with the shape of its model, and model 0 has no shape.
TEST(BoxModelsTest, WithoutASettingTheTableIsTheBuiltInOne) {
  const TBoxModelTable table = BoxModelTable("");
  EXPECT_EQ(table.Models.size(), BuiltInBoxModels().size());
  EXPECT_TRUE(table.Rejected.empty());
  for (const TBoxModel& model : BuiltInBoxModels()) {
    const TBoxModel* found = table.Find(model.VendorId, model.ProductId);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Model, model.Model);
    EXPECT_EQ(ModelShape(model.Model)->PortCount, model.PortCount);
  }
  EXPECT_FALSE(ModelShape(0));
}

}  // namespace
}  // namespace kyt::test
