/*
 * Implements the mailbox as a ring of slots under one mutex: Put writes at tail_ and Get reads at
 * head_, both advancing modulo the capacity, while count_ tracks how many slots are full. Each
 * side blocks through WaitUntil on its own condition variable and wakes the other side after it
 * moves a message. Destruction sets closing_, wakes every waiter and then blocks until waiting_
 * drops to zero.
 */
#include "notify/mailbox.h"

#include <chrono>
#include <cstring>

namespace kyt {

TVMailBox::TVMailBox(std::uint16_t capacity, bool copyMode, std::int32_t itemSize)
    : capacity_(capacity), copyMode_(copyMode), itemSize_(itemSize), slots_(capacity, nullptr) {
  // In copy mode each slot points at its own block for the box's lifetime, and blocks_ owns the
  // memory; with an item size of 0 or less no block exists and copies are skipped.
  if (copyMode_ && itemSize_ > 0) {
    blocks_.reserve(capacity_);
    for (auto& slot : slots_) {
      blocks_.push_back(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(itemSize_)));
      slot = blocks_.back().get();
    }
  }
  ready_ = capacity_ > 0;
}

TVMailBox::~TVMailBox() {
  std::unique_lock lock(mutex_);
  closing_ = true;
  filled_.notify_all();
  free_.notify_all();
  // Each waiter that leaves because of closing_ notifies left_, so this wait ends once the last of
  // them has gone.
  left_.wait(lock, [this] { return waiting_ == 0; });
}

template <class Predicate>
bool TVMailBox::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                          std::int32_t timeoutMs, Predicate ready) {
  // Checking closing_ inside the predicate lets destruction end every wait, whether or not a slot
  // or message ever turns up.
  auto satisfied = [&] { return closing_ || ready(); };
  ++waiting_;
  if (timeoutMs < 0) {
    condition.wait(lock, satisfied);
  } else {
    // With a time-out of 0 the predicate is checked once before returning, so TryPut and TryGet
    // still succeed when a slot or message is already there.
    condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), satisfied);
  }
  --waiting_;
  if (closing_) {
    left_.notify_all();
    return false;
  }
  // After a time-out this reports whether the condition happens to hold anyway.
  return ready();
}

bool TVMailBox::Put(const void* message, std::int32_t timeoutMs) {
  if (!ready_) return false;
  std::unique_lock lock(mutex_);
  if (!WaitUntil(lock, free_, timeoutMs, [this] { return count_ < capacity_; })) return false;
  if (copyMode_) {
    if (itemSize_ > 0 && message) std::memcpy(slots_[tail_], message, static_cast<std::size_t>(itemSize_));
  } else {
    slots_[tail_] = const_cast<void*>(message);
  }
  // The index wraps around the ring: with a capacity of 3, a tail of 2 becomes (2 + 1) % 3 = 0.
  tail_ = static_cast<std::uint16_t>((tail_ + 1) % capacity_);
  ++count_;
  // Wakes one Get blocked on an empty box; Get mirrors this by waking one blocked Put.
  filled_.notify_one();
  return true;
}

bool TVMailBox::Get(void*& message, std::int32_t timeoutMs) {
  if (!ready_) return false;
  std::unique_lock lock(mutex_);
  if (!WaitUntil(lock, filled_, timeoutMs, [this] { return count_ > 0; })) return false;
  if (copyMode_) {
    if (itemSize_ > 0 && message) std::memcpy(message, slots_[head_], static_cast<std::size_t>(itemSize_));
  } else {
    message = slots_[head_];
  }
  head_ = static_cast<std::uint16_t>((head_ + 1) % capacity_);
  --count_;
  free_.notify_one();
  return true;
}

std::int32_t TVMailBox::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::uint16_t TVMailBox::Head() const {
  std::lock_guard lock(mutex_);
  return head_;
}

std::uint16_t TVMailBox::Tail() const {
  std::lock_guard lock(mutex_);
  return tail_;
}

int TVMailBox::Waiters() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace kyt
