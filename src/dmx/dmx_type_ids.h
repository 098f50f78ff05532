#pragma once
// Type ids of the DMX data classes (also used to pick pictures and columns).
#include <cstdint>

namespace kyt {

inline constexpr std::int32_t DmxBlockTypeId = 401;
inline constexpr std::int32_t DmxAreaTypeId = 406;
inline constexpr std::int32_t AcnDevsTypeId = 419;
inline constexpr std::int32_t DeviceRefTypeId = 420;

}  // namespace kyt
