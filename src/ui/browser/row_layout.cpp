/*
 * Turns a row's column set into pixel spans at the current zoom and finds the column under a
 * point.
 */
#include "ui/browser/row_layout.h"

#include <cmath>

namespace kyt {

int Zoomed(std::int32_t x, int zoom) {
  // For example, 37 at 150 % is 55.5, which rounds to 56.
  return zoom == 100 ? x : static_cast<int>(std::lround(static_cast<double>(x) * zoom / 100.0));
}

int Unzoomed(std::int32_t x, int zoom) {
  // A zoom of zero or less returns x unchanged instead of dividing by it; 56 at 150 % gives back
  // 37.
  return zoom == 100 || zoom <= 0 ? x : static_cast<int>(std::lround(static_cast<double>(x) * 100.0 / zoom));
}

TCellSpan ColumnSpan(const TColumndefs& set, int column, int indent, int zoom) {
  const TColumnDef* def = set.At(column);
  if (!def || def->Hidden) return {};
  // Both edges come from zoomed offsets, so neighbouring cells meet without gaps.
  const int right = Zoomed(def->Left + def->Descriptor.Width, zoom) + indent;
  // Only the main column keeps its left edge at the row start, so it alone widens by the indent.
  // At 150 % with indent 36, main Left 0 and Width 100 span 0..186, and a column at Left 100
  // begins at 186.
  const int left = Zoomed(def->Left, zoom) + (column == MainColumn ? 0 : indent);
  return {left, right};
}

int HitColumn(const TColumndefs& set, int x, int indent, int zoom) {
  for (int column = 0; column < set.Count(); ++column) {
    const TCellSpan span = ColumnSpan(set, column, indent, zoom);
    // Spans are tried from left to right and the first whose right edge lies past x wins; a
    // negative x hits nothing.
    if (!span.Empty() && span.Right > x) return x >= 0 ? column : NoColumnHit;
  }
  return NoColumnHit;
}

int VisibleColumnFrom(const TColumndefs& set, int column) {
  for (int c = column < 0 ? 0 : column; c < set.Count(); ++c)
    if (!set.At(c)->Hidden) return c;
  return -1;
}

}  // namespace kyt
