#pragma once
// Type ids of the Ethernet DMX classes (also used to pick pictures and columns, and carried by the
// "Add Protocol" entries).
#include <cstdint>

namespace kyt {

inline constexpr std::int32_t DmxEtherOutputsTypeId = 318;
inline constexpr std::int32_t EtherOutputProtocolTypeId = 319;
inline constexpr std::int32_t ShownetOutputTypeId = 321;
inline constexpr std::int32_t DmxTargetTypeId = 325;
inline constexpr std::int32_t VornPoolProtocolTypeId = 324;
inline constexpr std::int32_t PathPortNetTypeId = 605;
inline constexpr std::int32_t ShowNetTypeId = 606;
// A protocol of another system; the output wrapper shows its bind addresses.
inline constexpr std::int32_t StreamingAcnTypeId = 609;

}  // namespace kyt
