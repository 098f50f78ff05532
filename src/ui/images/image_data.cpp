/*
 * Creates both picture lists at their fixed sizes and fills them with the drawn pictures.
 */
#include "ui/images/image_data.h"

#include "ui/images/image_indexes.h"
#include "ui/images/pictures.h"

namespace kyt {

TImagedata::TImagedata() : vornNetImages_(NetImageCount), stateImages_(StateImageCount) {
  AddNetPictures(vornNetImages_);
  AddStatePictures(stateImages_);
}

}  // namespace kyt
