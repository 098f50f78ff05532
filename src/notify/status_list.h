#pragma once
// The status list: status-word and data-bit changes of real-time objects, collected per (watched
// object, listener) pair and delivered merged, one vnStatusBits record per pair and flush. Changes
// may be reported from any thread; watching, unwatching and flushing happen on the main thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "model/status_sink.h"
#include "notify/app_closing.h"
#include "notify/listener.h"

namespace kyt {

// One (watched object, listener) pair.
struct TStatusDirty {
  TListener* Listener = nullptr;
  TVornObject* Obj = nullptr;
  std::uint32_t StatusMask = 0;  // the status bits the listener wants
  std::uint32_t DataMask = 0;    // the data bits the listener wants
  std::uint32_t PendingStatus = 0;  // wanted bits changed since the last delivery
  std::uint32_t PendingData = 0;
  std::uint32_t DeliveredStatus = 0;  // the bits of the last delivery
  std::uint32_t DeliveredData = 0;

  bool HasPending() const { return (PendingStatus | PendingData) != 0; }
};

class TStatuslist final : public TStatusSink {
 public:
  explicit TStatuslist(const TAppClosing& appClosing);
  TStatuslist(const TStatuslist&) = delete;
  TStatuslist& operator=(const TStatuslist&) = delete;

  // Nothing for a none object or listener or two empty masks; an existing pair gets the union of
  // its masks and the new ones.
  void Watch(TVornObject* object, TListener* listener, std::uint32_t statusMask, std::uint32_t dataMask);
  // Removes every pair of the listener.
  void Unwatch(TListener* listener);
  // Moves the listener's watch from the status object of oldSource to that of newSource.
  void Rebind(TListener* listener, TVornObject* oldSource, std::uint32_t statusMask, std::uint32_t dataMask,
              TVornObject* newSource);
  void SetStatusMask(TListener* listener, TVornObject* object, std::uint32_t mask);
  void SetDataMask(TListener* listener, TVornObject* object, std::uint32_t mask);

  // TStatusSink: wanted bits become pending on every pair of the object.
  void StatusBitsChanged(TVornObject* object, std::uint32_t bits) override;
  void DataBitsChanged(TVornObject* object, std::uint32_t bits) override;
  void ObjectGone(TVornObject* object) override;

  // Delivers every pending pair, main thread only. It gives way to anyone holding the lock, and
  // stops when the application closes; pairs it did not reach stay pending for the next flush.
  void Flush();
  // Some pair received pending bits since the last flush began.
  bool AnyPending() const { return anyPending_.load(std::memory_order_acquire); }
  bool Flushing() const { return flushing_; }

  // The list's own lock, for code that changes several things that must be seen together.
  // LockDepth counts the current holders.
  void Lock();
  void Unlock();
  std::int32_t LockDepth() const { return lockDepth_.load(std::memory_order_acquire); }

  std::size_t Count() const;
  // Whether the listener watches the object. The pair goes when the object is destroyed, so a
  // listener that keeps a watch on an object learns from this that the object is still there.
  bool Watches(const TVornObject* object, const TListener* listener) const;
  // A copy of the pairs of one object, in list order (for diagnostics and tests).
  std::vector<TStatusDirty> PairsOf(TVornObject* object) const;

 private:
  class Locked;
  using Pairs = std::vector<TStatusDirty>;

  // The range of pairs watching the object (binary search; the pairs are sorted by object).
  std::pair<Pairs::iterator, Pairs::iterator> RangeOf(TVornObject* object);
  TStatusDirty* Find(TVornObject* object, TListener* listener);
  void Insert(const TStatusDirty& pair);
  void Erase(Pairs::iterator first, Pairs::iterator last);
  void MarkPending(TVornObject* object, std::uint32_t bits, std::uint32_t TStatusDirty::*mask,
                   std::uint32_t TStatusDirty::*pending);
  template <class Change>
  void ChangePairs(TListener* listener, TVornObject* object, Change change);

  const TAppClosing& appClosing_;
  mutable std::recursive_mutex mutex_;
  std::atomic<std::int32_t> lockDepth_{0};
  Pairs pairs_;
  // Bumped whenever pairs are inserted or removed, so a flush can tell that the list moved under it.
  std::uint64_t layoutVersion_ = 0;
  std::atomic<bool> anyPending_{false};
  bool flushing_ = false;
};

}  // namespace kyt
