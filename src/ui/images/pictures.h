#pragma once
// The pictures drawn for this program, put into their image lists at their fixed indexes.
namespace kyt {

class TImageList;

// Node pictures of network objects and the check-mark pictures of check cells.
void AddNetPictures(TImageList& list);
// State pictures: the general states 0..4, then one adapter picture for every pair of (Out area,
// In area) states, at the indexes AdapterStatePicture gives.
void AddStatePictures(TImageList& list);

}  // namespace kyt
