/*
 * Packs a code and an argument into one notification value and posts deferred calls through the
 * announce hook.
 */
#include "notify/deferred.h"

#include "model/announce.h"

namespace kyt {

std::intptr_t PackDeferred(std::int32_t code, std::int32_t argument) {
  // Example: code 0x12345 and argument 7 pack to 0x23450007; only the low 16 bits of each survive.
  const auto high = static_cast<std::uint32_t>(code & 0xFFFF) << 16;
  return static_cast<std::intptr_t>(high | static_cast<std::uint32_t>(argument & 0xFFFF));
}

std::int32_t DeferredCode(std::intptr_t packed) { return static_cast<std::int32_t>((packed >> 16) & 0xFFFF); }

std::int32_t DeferredArgument(std::intptr_t packed) { return static_cast<std::int32_t>(packed & 0xFFFF); }

bool PostDeferred(TVornObject* object, std::int32_t code, std::int32_t argument) {
  // Only the low 16 bits are tested, so code 65535 also takes the long path.
  if (static_cast<std::int16_t>(code) == -1) return PostDeferredLong(object, argument);
  if (!object || !HasAnnounceHook()) return false;
  Announce(vnDeferred, object, PackDeferred(code, argument));
  return true;
}

bool PostDeferredLong(TVornObject* object, std::int32_t argument) {
  if (!object || !HasAnnounceHook()) return false;
  Announce(vnDeferred2, object, argument);
  return true;
}

}  // namespace kyt
