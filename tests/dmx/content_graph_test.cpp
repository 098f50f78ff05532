// Column heights of a block's "Content" cell.
#include <gtest/gtest.h>

#include <array>

#include "dmx/content_graph.h"

namespace kyt {
namespace {

// Each height is level × inner height / 255, rounded to the nearest pixel rather than cut off.
// Levels 128 and 127 fall on either side of one half, and both give 5. Levels 1 and 2 only reach 0
// at height 10, but at height 200 they give 1 and 2.
TEST(ContentGraphTest, HeightsAreLevelsScaledToTheInnerHeightAndRounded) {
  const std::array<std::uint8_t, 6> levels = {0, 255, 128, 127, 1, 2};
  // Cell 12 high: 10 pixels inside. 128 x 10 / 255 = 5.02, 127: 4.98, 1: 0.04, 2: 0.08.
  EXPECT_EQ(ContentColumnHeights(levels, 6, 12), (std::vector<int>{0, 10, 5, 5, 0, 0}));
  // 1 x 200 / 255 = 0.78 rounds up; 2 x 200 / 255 = 1.57.
  EXPECT_EQ(ContentColumnHeights(levels, 6, 202), (std::vector<int>{0, 200, 100, 100, 1, 2}));
}

// The number of columns is the smaller of the cell width and the number of levels. So 900 against
// 512 levels gives 512, and a width of zero or below gives no columns at all.
TEST(ContentGraphTest, ColumnsStopAtTheCellEdgeOrTheLastSlot) {
  const std::vector<std::uint8_t> universe(512, 255);
  EXPECT_EQ(ContentColumnHeights(universe, 100, 20).size(), 100u);
  EXPECT_EQ(ContentColumnHeights(universe, 512, 20).size(), 512u);
  EXPECT_EQ(ContentColumnHeights(universe, 900, 20).size(), 512u);
  EXPECT_TRUE(ContentColumnHeights(universe, 0, 20).empty());
  EXPECT_TRUE(ContentColumnHeights(universe, -5, 20).empty());
}

// Cell heights of 2 and 0 leave no inner pixels, so even full 255 levels come out as 0 and never
// as negative heights.
TEST(ContentGraphTest, ACellWithoutInnerHeightHasFlatColumns) {
  const std::vector<std::uint8_t> universe(4, 255);
  EXPECT_EQ(ContentColumnHeights(universe, 4, 2), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(ContentColumnHeights(universe, 4, 0), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace kyt
