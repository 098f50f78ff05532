#pragma once
// Type ids of the USB DMX box classes, their field ids and deferred request codes.
#include <cstdint>

namespace kyt {

inline constexpr std::int32_t Vbox2TypeId = 409;
inline constexpr std::int32_t VBMidiInTypeId = 809;
inline constexpr std::int32_t VBMidiOutTypeId = 810;

// FK_Bool: the bypass flag of ports 1 and 2 ("Bypass from 1") and of ports 3 and 4 ("Bypass from 3").
inline constexpr int BoxField_BypassFrom1 = 1;
inline constexpr int BoxField_BypassFrom3 = 2;
// FK_Bool: termination of port 1; ports 2 to 4 follow.
inline constexpr int BoxField_Termination1 = 3;
// FK_Byte
inline constexpr int BoxField_HelloByte = 1;
// FK_Word
inline constexpr int BoxField_BoxNumber = 0;
inline constexpr int BoxField_ManufacturerId = 1;
inline constexpr int BoxField_ProductId = 2;
inline constexpr int BoxField_Revision = 3;

// Deferred requests: the port (0-based) in the low byte, on when the high byte is not 0.
inline constexpr std::int32_t BoxDeferredTermination = 3001;
inline constexpr std::int32_t BoxDeferredBypass = 3002;
// Deferred requests the workers post to hand the main thread what they learned: the detected state
// (argument 1 or 0), and the latest hello and identity replies.
inline constexpr std::int32_t BoxDeferredDetected = 3003;
inline constexpr std::int32_t BoxDeferredReplies = 3004;

}  // namespace kyt
