#pragma once
// A bounded first-in first-out mailbox of fixed slots between threads. In copy mode each message
// is copied into a preallocated slot of ItemSize bytes; in reference mode the slot keeps the
// message pointer itself. Put blocks (up to a time-out) while the box is full, Get while it is empty.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kyt {

class TVMailBox {
 public:
  static constexpr std::int32_t Infinite = -1;

  // A box with a capacity of 0 is never ready: every Put and Get fails at once.
  TVMailBox(std::uint16_t capacity, bool copyMode, std::int32_t itemSize);
  // Wakes every thread blocked in Put or Get (their calls fail) and waits until they have left.
  ~TVMailBox();
  TVMailBox(const TVMailBox&) = delete;
  TVMailBox& operator=(const TVMailBox&) = delete;

  // Waits up to timeoutMs (Infinite: without limit, 0: not at all) for a free slot. Copy mode
  // copies ItemSize bytes from message; reference mode stores the pointer.
  bool Put(const void* message, std::int32_t timeoutMs);
  bool PutWait(const void* message) { return Put(message, Infinite); }
  bool TryPut(const void* message) { return Put(message, 0); }
  bool PutTimeout(const void* message, std::int32_t timeoutMs) { return Put(message, timeoutMs); }

  // Waits up to timeoutMs for a message. Copy mode copies ItemSize bytes into the buffer message
  // points at; reference mode sets message to the stored pointer.
  bool Get(void*& message, std::int32_t timeoutMs);
  bool GetWait(void*& message) { return Get(message, Infinite); }
  bool TryGet(void*& message) { return Get(message, 0); }
  bool GetTimeout(void*& message, std::int32_t timeoutMs) { return Get(message, timeoutMs); }

  bool Ready() const { return ready_; }
  std::uint16_t Capacity() const { return capacity_; }
  std::int32_t ItemSize() const { return itemSize_; }
  bool CopyMode() const { return copyMode_; }
  std::int32_t Count() const;
  std::uint16_t Head() const;
  std::uint16_t Tail() const;
  // How many callers are blocked in Put or Get right now.
  int Waiters() const;

 private:
  // Waits on the condition until ready says so, the time-out passes or the box is destroyed.
  template <class Predicate>
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, std::int32_t timeoutMs,
                 Predicate ready);

  const std::uint16_t capacity_;
  const bool copyMode_;
  const std::int32_t itemSize_;
  bool ready_ = false;

  mutable std::mutex mutex_;
  std::condition_variable filled_;  // a message arrived
  std::condition_variable free_;    // a slot became free
  std::condition_variable left_;    // a waiting caller left (destruction waits for all of them)
  std::vector<void*> slots_;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;  // copy mode: one block per slot
  std::uint16_t head_ = 0;
  std::uint16_t tail_ = 0;
  std::int32_t count_ = 0;  // wider than 16 bits: a capacity may exceed 32767
  int waiting_ = 0;
  bool closing_ = false;
};

}  // namespace kyt
