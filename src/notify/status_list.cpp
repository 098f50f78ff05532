/*
 * Keeps the (object, listener) pairs in one vector sorted by object address, so all pairs of an
 * object form a contiguous range found by binary search. Every change holds the recursive mutex
 * through Locked, which also counts holders in lockDepth_, and each insertion or removal bumps
 * layoutVersion_. The sink calls OR the changed bits, masked, into the pairs' pending fields and
 * raise anyPending_. Flush then walks the list by index, claiming one pair at a time under the
 * lock and delivering to the listener outside it, and gives way whenever the lock is held.
 */
#include "notify/status_list.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "model/log_sink.h"
#include "model/tree_change.h"
#include "model/vorn_object.h"

namespace kyt {
namespace {

// Pairs are ordered by the watched object's address.
bool ObjectBefore(const TStatusDirty& pair, const TVornObject* object) {
  // std::less gives a total order on pointers even where the built-in < on unrelated pointers is
  // unspecified.
  return std::less<const TVornObject*>()(pair.Obj, object);
}
bool ObjectAfter(const TVornObject* object, const TStatusDirty& pair) {
  return std::less<const TVornObject*>()(object, pair.Obj);
}

// The pairs of one object: a binary search for the first, then a forward walk (an object has few).
template <class Iterator>
std::pair<Iterator, Iterator> PairsWatching(Iterator begin, Iterator end, const TVornObject* object) {
  const Iterator first = std::lower_bound(begin, end, object, ObjectBefore);
  Iterator last = first;
  while (last != end && last->Obj == object) ++last;
  return {first, last};
}

// A status object that throws is reported and treated as none.
TVornObject* WatchedObjectOf(TVornObject* source) {
  if (!source) return nullptr;
  try {
    return source->StatusObject();
  } catch (...) {
    ReportSwallowedException(TLogModule::Notify, "an object's status object");
    return nullptr;
  }
}

}  // namespace

// Holds the list's lock and counts itself in LockDepth.
class TStatuslist::Locked {
 public:
  // The const_cast lets const queries such as Count and Watches take the lock.
  explicit Locked(const TStatuslist& list) : list_(const_cast<TStatuslist&>(list)) { list_.Lock(); }
  ~Locked() { list_.Unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  TStatuslist& list_;
};

// Reserving up front avoids reallocation while fewer than 1024 pairs exist.
TStatuslist::TStatuslist(const TAppClosing& appClosing) : appClosing_(appClosing) { pairs_.reserve(1024); }

void TStatuslist::Lock() {
  mutex_.lock();
  // The depth rises only after the lock is held and falls before it is released, so it never
  // counts a thread that does not hold the lock; nested locking by one thread counts once per
  // level.
  lockDepth_.fetch_add(1, std::memory_order_acq_rel);
}

void TStatuslist::Unlock() {
  lockDepth_.fetch_sub(1, std::memory_order_acq_rel);
  mutex_.unlock();
}

std::size_t TStatuslist::Count() const {
  Locked lock(*this);
  return pairs_.size();
}

std::vector<TStatusDirty> TStatuslist::PairsOf(TVornObject* object) const {
  Locked lock(*this);
  const auto [first, last] = PairsWatching(pairs_.cbegin(), pairs_.cend(), object);
  return {first, last};
}

bool TStatuslist::Watches(const TVornObject* object, const TListener* listener) const {
  Locked lock(*this);
  const auto [first, last] = PairsWatching(pairs_.cbegin(), pairs_.cend(), object);
  return std::any_of(first, last, [listener](const TStatusDirty& pair) { return pair.Listener == listener; });
}

// Callers must already hold the lock; the iterators are invalid after any insertion or removal.
std::pair<TStatuslist::Pairs::iterator, TStatuslist::Pairs::iterator> TStatuslist::RangeOf(TVornObject* object) {
  return PairsWatching(pairs_.begin(), pairs_.end(), object);
}

TStatusDirty* TStatuslist::Find(TVornObject* object, TListener* listener) {
  auto [first, last] = RangeOf(object);
  const auto found = std::find_if(first, last, [listener](const TStatusDirty& p) { return p.Listener == listener; });
  return found == last ? nullptr : &*found;
}

void TStatuslist::Insert(const TStatusDirty& pair) {
  // After the object's existing pairs, so an object's listeners are served in the order they came.
  pairs_.insert(std::upper_bound(pairs_.begin(), pairs_.end(), pair.Obj, ObjectAfter), pair);
  ++layoutVersion_;
}

void TStatuslist::Erase(Pairs::iterator first, Pairs::iterator last) {
  if (first == last) return;
  pairs_.erase(first, last);
  ++layoutVersion_;
}

void TStatuslist::Watch(TVornObject* object, TListener* listener, std::uint32_t statusMask, std::uint32_t dataMask) {
  if (!object || !listener || (statusMask | dataMask) == 0) return;
  Locked lock(*this);
  // An existing pair keeps its pending bits; a status mask of 0x1 watched again with 0x4 becomes
  // 0x5.
  if (TStatusDirty* pair = Find(object, listener)) {
    pair->StatusMask |= statusMask;
    pair->DataMask |= dataMask;
    return;
  }
  TStatusDirty pair;
  pair.Listener = listener;
  pair.Obj = object;
  pair.StatusMask = statusMask;
  pair.DataMask = dataMask;
  Insert(pair);
}

void TStatuslist::Unwatch(TListener* listener) {
  Locked lock(*this);
  // remove_if keeps the survivors in order, so the list stays sorted by object.
  const auto removed =
      std::remove_if(pairs_.begin(), pairs_.end(), [listener](const TStatusDirty& p) { return p.Listener == listener; });
  Erase(removed, pairs_.end());
}

void TStatuslist::Rebind(TListener* listener, TVornObject* oldSource, std::uint32_t statusMask,
                         std::uint32_t dataMask, TVornObject* newSource) {
  // Both status objects are resolved before the lock is taken.
  TVornObject* oldObject = WatchedObjectOf(oldSource);
  TVornObject* newObject = WatchedObjectOf(newSource);
  if (!oldObject) {
    Watch(newObject, listener, statusMask, dataMask);
    return;
  }
  if (!newObject) {
    // This removes every pair of the listener, not only the one on the old object.
    Unwatch(listener);
    return;
  }
  // The mutex is recursive, so the Watch calls below can lock again on this thread.
  Locked lock(*this);
  auto [first, last] = RangeOf(oldObject);
  const auto old = std::find_if(first, last, [listener](const TStatusDirty& p) { return p.Listener == listener; });
  if (old == last) {
    Watch(newObject, listener, statusMask, dataMask);
    return;
  }
  // The pair keeps what is pending, as far as the new masks still want it.
  TStatusDirty moved = *old;
  // The old pair is erased before Find runs, because the erase moves the pairs after it; when both
  // sources resolve to one object, the moved pair is inserted again at the end of that object's
  // range.
  Erase(old, old + 1);
  moved.StatusMask = statusMask;
  moved.DataMask = dataMask;
  // Example: pending 0x6 under a new mask of 0x3 keeps only 0x2.
  moved.PendingStatus &= statusMask;
  moved.PendingData &= dataMask;
  if (TStatusDirty* existing = Find(newObject, listener)) {
    existing->StatusMask = statusMask;
    existing->DataMask = dataMask;
    // Bits pending on either pair survive as far as the new masks want them.
    existing->PendingStatus = (existing->PendingStatus | moved.PendingStatus) & statusMask;
    existing->PendingData = (existing->PendingData | moved.PendingData) & dataMask;
    return;
  }
  moved.Obj = newObject;
  Insert(moved);
}

template <class Change>
void TStatuslist::ChangePairs(TListener* listener, TVornObject* object, Change change) {
  Locked lock(*this);
  auto [first, last] = RangeOf(object);
  for (auto pair = first; pair != last; ++pair)
    if (pair->Listener == listener) change(*pair);
}

void TStatuslist::SetStatusMask(TListener* listener, TVornObject* object, std::uint32_t mask) {
  ChangePairs(listener, object, [mask](TStatusDirty& pair) { pair.StatusMask = mask; });
}

void TStatuslist::SetDataMask(TListener* listener, TVornObject* object, std::uint32_t mask) {
  ChangePairs(listener, object, [mask](TStatusDirty& pair) { pair.DataMask = mask; });
}

void TStatuslist::MarkPending(TVornObject* object, std::uint32_t bits, std::uint32_t TStatusDirty::*mask,
                              std::uint32_t TStatusDirty::*pending) {
  if (!object || bits == 0) return;
  Locked lock(*this);
  auto [first, last] = RangeOf(object);
  bool anyPending = false;
  for (auto pair = first; pair != last; ++pair) {
    (*pair).*pending |= bits & (*pair).*mask;
    anyPending = anyPending || pair->HasPending();
  }
  // The flag is only raised here; a flush clears it.
  if (anyPending) anyPending_.store(true, std::memory_order_release);
}

void TStatuslist::StatusBitsChanged(TVornObject* object, std::uint32_t bits) {
  MarkPending(object, bits, &TStatusDirty::StatusMask, &TStatusDirty::PendingStatus);
}

void TStatuslist::DataBitsChanged(TVornObject* object, std::uint32_t bits) {
  MarkPending(object, bits, &TStatusDirty::DataMask, &TStatusDirty::PendingData);
}

void TStatuslist::ObjectGone(TVornObject* object) {
  Locked lock(*this);
  auto [first, last] = RangeOf(object);
  Erase(first, last);
}

void TStatuslist::Flush() {
  if (flushing_) return;  // a listener flushing from inside a delivery
  flushing_ = true;
  // The flag is cleared before the walk, so bits marked during the flush raise it again.
  anyPending_.store(false, std::memory_order_release);
  std::uint64_t layoutAtStart = 0;
  {
    Locked lock(*this);
    layoutAtStart = layoutVersion_;
  }
  bool complete = false;
  // Any holder of the lock, including the caller itself, makes the flush stop; the walk goes by
  // index because deliveries may insert or erase pairs, which would invalidate iterators.
  for (std::size_t index = 0; !appClosing_.IsSet() && LockDepth() <= 0; ++index) {
    TreeChangeGuard bracket;
    TListener* listener = nullptr;
    TListenerMessage record;
    {
      Locked lock(*this);
      while (index < pairs_.size() && !pairs_[index].HasPending()) ++index;
      if (index >= pairs_.size()) {
        // If pairs moved during the walk, some may have been skipped, so the flush does not count
        // as complete.
        complete = layoutVersion_ == layoutAtStart;
        break;
      }
      TStatusDirty& pair = pairs_[index];
      // Pending bits move to the delivered fields under the lock, so changes during the delivery
      // become pending again.
      pair.DeliveredStatus = std::exchange(pair.PendingStatus, 0);
      pair.DeliveredData = std::exchange(pair.PendingData, 0);
      listener = pair.Listener;
      // The record is built while the lock is still held, because the reference to the pair is not
      // valid after it is released.
      record = StatusBitsMessage(pair.Obj, pair.DeliveredStatus, pair.DeliveredData);
    }
    // The pair's bits are already cleared, so a listener being destroyed loses this delivery.
    if (listener->IsBeingDestroyed()) continue;
    try {
      listener->HandleNotification(record);
    } catch (...) {
      // A failing listener costs only its own delivery.
      ReportSwallowedException(TLogModule::Notify, "a listener's status delivery");
    }
  }
  // A flush that gave way, or whose list moved under it (a listener watching or unwatching), may
  // have left pairs pending: make sure the next one looks again.
  if (!complete) anyPending_.store(true, std::memory_order_release);
  // Cleared only at the end, so a flush called from inside a delivery returns at once.
  flushing_ = false;
}

}  // namespace kyt
