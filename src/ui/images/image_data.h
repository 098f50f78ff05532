#pragma once
// The picture lists the windows share: made once by the program before its first window, then
// handed to every browser that shows network objects.
#include "ui/images/image_list.h"

namespace kyt {

class TImagedata {
 public:
  TImagedata();

  // Node and cell pictures of network objects (54 places).
  const TImageList& VornNetImages() const { return vornNetImages_; }
  // State pictures of nodes (49 places).
  const TImageList& StateImages() const { return stateImages_; }

 private:
  TImageList vornNetImages_;
  TImageList stateImages_;
};

}  // namespace kyt
