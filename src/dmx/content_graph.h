#pragma once
// What the "Content" cell of a DMX block shows: one one-pixel-wide column per slot, rising from the
// bottom of the cell in proportion to the slot's level.
#include <cstdint>
#include <span>
#include <vector>

namespace kyt {

// The column heights in pixels for slots 0, 1, ... as far as the cell is wide. The columns stand in
// the cell shrunk by one pixel at top and bottom; a level of 255 fills that height, and each height is
// rounded to the nearest pixel.
std::vector<int> ContentColumnHeights(std::span<const std::uint8_t> levels, int cellWidth, int cellHeight);

}  // namespace kyt
