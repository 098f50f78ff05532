#pragma once
// The order people expect of the texts in a column: runs of digits compare as numbers, so that
// "10.0.0.9" comes before "10.0.0.10" and "Node 2" before "Node 10"; letters compare without
// regard to case.
#include <string_view>

namespace kyt {

// Negative, 0 or positive as a sorts before, with or after b. Texts that differ only in case or in
// leading zeros fall back on a plain comparison, so the order is total.
int NaturalCompare(std::string_view a, std::string_view b);

}  // namespace kyt
