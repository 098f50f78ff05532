#include "model/status_sink.h"

#include <atomic>

namespace kyt {
namespace {
std::atomic<TStatusSink*> installedSink{nullptr};
}  // namespace

void SetStatusSink(TStatusSink* sink) { installedSink.store(sink, std::memory_order_release); }

TStatusSink* StatusSink() { return installedSink.load(std::memory_order_acquire); }

}  // namespace kyt
