#pragma once
// How the object model tells the rest of the system about changes, without knowing who listens.
// The notification layer installs the hook; until then every announcement is dropped.
#include <cstdint>
#include <functional>

namespace kyt {

class TVornObject;

// Notification numbers. Structural and field changes use 0x84B1..0x84C1; the two deferred-call
// numbers carry requests for a later call on the main thread; vnObjectGone tells the notification
// layer that an object is being destroyed, so that nothing still queued for it is delivered.
enum TVornNotification : std::uint32_t {
  vnDeferred = 0x8451,
  vnObjectGone = 0x8453,
  vnDeferred2 = 0x8454,
  vnInserted = 0x84B1,
  vnSubDeleted = 0x84B2,
  vnDataChanged = 0x84B3,
  vnToBeDeleted = 0x84B4,
  vnNameChanged = 0x84B5,
  vnSubsDirty = 0x84B6,
  vnExchanged = 0x84B7,
  vnStatusChanged = 0x84B8,
  vnStatusBits = 0x84B9,
  vnShowObject = 0x84BA,
  vnDataInc = 0x84BB,
  vnConnectionActivity = 0x84BC,
  vnEndUpdate = 0x84C0,
  vnBeginUpdate = 0x84C1,
};
inline constexpr std::uint32_t vnFirstBroadcast = 0x84B1;
inline constexpr std::uint32_t vnLastBroadcast = 0x8513;

using AnnounceHook = std::function<void(std::uint32_t message, TVornObject* object, std::intptr_t extra)>;

// Installs (or, with an empty function, removes) the announcement hook. Call it before objects exist
// or while no other thread announces.
void SetAnnounceHook(AnnounceHook hook);
bool HasAnnounceHook();

// Hands one announcement to the hook; does nothing without one.
void Announce(std::uint32_t message, TVornObject* object, std::intptr_t extra = 0);

}  // namespace kyt
