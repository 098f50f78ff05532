// The pictures drawn for the browser: every place the system names has one, at any zoom.
#include <gtest/gtest.h>

#include "browser_test_support.h"
#include "connections/dmx_adapter.h"
#include "ui/images/image_data.h"
#include "ui/images/image_indexes.h"

namespace kyt::test {
namespace {

class ImageDataTest : public BrowserTest {};

// Scans every pixel for any alpha above zero and stops at the first; a pixmap that is fully
// transparent counts as empty.
bool HasInk(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > 0) return true;
  return false;
}

TEST_F(ImageDataTest, EveryNamedPictureIsDrawnAtOneAndTwoTimesSize) {
  const TImagedata pictures;
  EXPECT_EQ(pictures.VornNetImages().Count(), NetImageCount);
  EXPECT_EQ(pictures.StateImages().Count(), StateImageCount);
  // The three named network pictures; the loops below add every state picture and one adapter
  // picture for each pair of input and output states.
  std::vector<std::pair<const TImageList*, int>> named{{&pictures.VornNetImages(), NetImageUnchecked},
                                                       {&pictures.VornNetImages(), NetImageChecked},
                                                       {&pictures.VornNetImages(), NetImageKytNode}};
  for (int state = StateImageIdle; state <= StateImageNotDetected; ++state)
    named.emplace_back(&pictures.StateImages(), state);
  // AdapterStatePicture takes the output state first; both loops run over all AreaStateCount
  // values, so every pair is checked.
  for (int in = 0; in < AreaStateCount; ++in)
    for (int out = 0; out < AreaStateCount; ++out)
      named.emplace_back(&pictures.StateImages(), AdapterStatePicture(out, in));

  for (const auto& [list, index] : named) {
    for (const int size : {16, 32}) {
      const QPixmap pixmap = list->Pixmap(index, size);
      // ASSERT stops the test at the first missing picture, since the checks below would read a
      // null pixmap.
      ASSERT_FALSE(pixmap.isNull()) << index;
      // Only the width is compared with the requested size, at 16 and at 32.
      EXPECT_EQ(pixmap.width(), size);
      EXPECT_TRUE(HasInk(pixmap)) << index << " at " << size;
    }
  }
}

TEST_F(ImageDataTest, AdapterPicturesAreAllDifferent) {
  const TImagedata pictures;
  std::vector<QImage> seen;
  for (int in = 0; in < AreaStateCount; ++in) {
    for (int out = 0; out < AreaStateCount; ++out) {
      // Each adapter picture at 16 is compared with every one made before it, so any two pairs of
      // states that share a picture fail.
      const QImage image = pictures.StateImages().Pixmap(AdapterStatePicture(out, in), 16).toImage();
      for (const QImage& other : seen) EXPECT_NE(image, other) << "in " << in << ", out " << out;
      seen.push_back(image);
    }
  }
}

TEST_F(ImageDataTest, PlacesWithoutAPictureDrawNothing) {
  const TImagedata pictures;
  EXPECT_TRUE(pictures.StateImages().Pixmap(10, 16).isNull());
  // An index below zero or equal to Count, one past the last, gives a null pixmap rather than a
  // blank one.
  EXPECT_TRUE(pictures.VornNetImages().Pixmap(-1, 16).isNull());
  EXPECT_TRUE(pictures.VornNetImages().Pixmap(NetImageCount, 16).isNull());
}

}  // namespace
}  // namespace kyt::test
