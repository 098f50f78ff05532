/*
 * Keeps the one announcement hook in a function-local static, so it exists at first use. Announce
 * calls it only when set, and SetAnnounceHook replaces it without a lock.
 */
#include "model/announce.h"

namespace kyt {
namespace {
AnnounceHook& Hook() {
  static AnnounceHook hook;
  return hook;
}
}  // namespace

void SetAnnounceHook(AnnounceHook hook) { Hook() = std::move(hook); }
bool HasAnnounceHook() { return static_cast<bool>(Hook()); }

void Announce(std::uint32_t message, TVornObject* object, std::intptr_t extra) {
  if (const AnnounceHook& hook = Hook()) hook(message, object, extra);
}

}  // namespace kyt
