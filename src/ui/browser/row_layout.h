#pragma once
// Where the cells of one row lie: every row is laid out by its own column set. Column 0 is the main
// column, which holds the tree's indent, images and caption; the other columns are shifted right
// by the row's indent. Widths in the set are pixels at 100 %; positions returned are pixels at the
// current zoom, relative to the row's left edge.
#include <cstdint>

#include "ui/browser/column_set.h"

namespace kyt {

inline constexpr int MainColumn = 0;
inline constexpr int NoColumnHit = -2;

// x scaled by zoom percent, rounded to nearest.
int Zoomed(std::int32_t x, int zoom);
// The reverse of Zoomed: a width on screen back to pixels at 100 %.
int Unzoomed(std::int32_t x, int zoom);

struct TCellSpan {
  int Left = 0;
  int Right = 0;
  bool Empty() const { return Right <= Left; }
};

// The span of `column` in a row with this indent; empty for a hidden or missing column.
TCellSpan ColumnSpan(const TColumndefs& set, int column, int indent, int zoom);
// The column under x, or NoColumnHit.
int HitColumn(const TColumndefs& set, int x, int indent, int zoom);
// The first non-hidden column at or after `column`, or -1.
int VisibleColumnFrom(const TColumndefs& set, int column);

}  // namespace kyt
