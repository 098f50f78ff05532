/*
 * Scales slot levels to column heights within the cell's inner height, one column per pixel of
 * width.
 */
#include "dmx/content_graph.h"

#include <algorithm>

namespace kyt {

std::vector<int> ContentColumnHeights(std::span<const std::uint8_t> levels, int cellWidth, int cellHeight) {
  const int innerHeight = std::max(cellHeight - 2, 0);
  const std::size_t columns = std::min(levels.size(), static_cast<std::size_t>(std::max(cellWidth, 0)));
  std::vector<int> heights(columns);
  for (std::size_t i = 0; i < columns; ++i)
    heights[i] = (levels[i] * innerHeight * 2 + 255) / 510;  // level x height / 255, rounded
  return heights;
}

}  // namespace kyt
