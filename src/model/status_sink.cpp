/*
 * An atomic pointer holds the sink. The release store and acquire load let another thread see it
 * fully built.
 */
#include "model/status_sink.h"

#include <atomic>

namespace kyt {
namespace {
std::atomic<TStatusSink*> installedStatusSink{nullptr};
}  // namespace

void SetStatusSink(TStatusSink* sink) { installedStatusSink.store(sink, std::memory_order_release); }

TStatusSink* StatusSink() { return installedStatusSink.load(std::memory_order_acquire); }

}  // namespace kyt
