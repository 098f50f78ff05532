/*
 * Checks that FixedList<int, 4> acts like a vector up to its capacity of four. Once a request
 * would exceed that capacity, push_back, resize and assign each throw std::length_error.
 */
#include "kyt/fixed_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kyt {
namespace {

TEST(FixedList, BehavesLikeAVectorWithinItsCapacity) {
  FixedList<int, 4> list{1, 2, 3};
  EXPECT_EQ(list.size(), 3u);
  list.resize(1);
  list.resize(3);  // the elements that come back are value-initialised again
  // Shrinking to 1 and growing back to 3 gives {1, 0, 0}, not {1, 2, 3}, because the regrown slots
  // are value-initialised.
  EXPECT_EQ(list, (FixedList<int, 4>{1, 0, 0}));
  list.push_back(9);
  EXPECT_EQ(list[3], 9);
  // The list already holds four elements after push_back(9), so a fifth is refused.
  EXPECT_THROW(list.push_back(10), std::length_error);
  EXPECT_THROW(list.resize(5), std::length_error);
  const int five[] = {1, 2, 3, 4, 5};
  EXPECT_THROW(list.assign(std::begin(five), std::end(five)), std::length_error);
  EXPECT_NE(list, (FixedList<int, 4>{1, 0, 0}));
}

}  // namespace
}  // namespace kyt
