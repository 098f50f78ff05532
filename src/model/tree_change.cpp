/*
 * The bracket is one recursive mutex, so a thread may nest Begin calls. Every Begin needs a
 * matching End on the same thread, and holders counts the entries currently held.
 */
#include "model/tree_change.h"

#include <atomic>
#include <mutex>

namespace kyt {
namespace {
std::recursive_mutex& Bracket() {
  static std::recursive_mutex mutex;
  return mutex;
}
std::atomic<std::int32_t> holders{0};
}  // namespace

void BeginTreeChange() {
  Bracket().lock();
  holders.fetch_add(1, std::memory_order_relaxed);
}

void EndTreeChange() {
  holders.fetch_sub(1, std::memory_order_relaxed);
  Bracket().unlock();
}

std::int32_t TreeChangeCount() { return holders.load(std::memory_order_relaxed); }

}  // namespace kyt
