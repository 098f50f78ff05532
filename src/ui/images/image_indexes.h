#pragma once
// Places in the two picture lists that the browser itself draws from (the check marks) or that
// pictures are drawn for; the object classes name the others through their image-index queries.
namespace kyt {

// The network picture list.
inline constexpr int NetImageUnchecked = 9;
inline constexpr int NetImageChecked = 13;
inline constexpr int NetImageKytNode = 50;  // KYT nodes and their collection
inline constexpr int NetImageCount = 54;

// The state picture list: the general states, then the adapter pictures, one for every pair of
// (Out area, In area) states, placed as AdapterStatePicture says.
inline constexpr int StateImageIdle = 0;
inline constexpr int StateImageDetected = 1;
inline constexpr int StateImageOnline = 2;
inline constexpr int StateImageReceiving = 3;
inline constexpr int StateImageNotDetected = 4;
inline constexpr int StateImageCount = 49;

// Area state codes of the adapter pictures: 0 no area, 1..4 the area's activity level plus one.
inline constexpr int AreaStateCount = 5;

}  // namespace kyt
