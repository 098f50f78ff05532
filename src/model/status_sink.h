#pragma once
// Where real-time objects report changed status and data bits. The notification layer installs its
// status list here; until then (and after it is gone) reports are dropped. Reports may come from any
// thread, so the installed sink must be thread-safe.
#include <cstdint>

namespace kyt {

class TVornObject;

class TStatusSink {
 public:
  virtual ~TStatusSink() = default;
  virtual void StatusBitsChanged(TVornObject* object, std::uint32_t bits) = 0;
  virtual void DataBitsChanged(TVornObject* object, std::uint32_t bits) = 0;
  // The object is being destroyed: forget everything about it.
  virtual void ObjectGone(TVornObject* object) = 0;
};

// Installs the sink (none removes it). The sink must stay alive until it is removed.
void SetStatusSink(TStatusSink* sink);
// The installed sink, or none.
TStatusSink* StatusSink();

}  // namespace kyt
