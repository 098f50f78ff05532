#pragma once
// The programs' log sink: contained failures go to Qt's logging as warnings, in one category per
// module (kyt.model, kyt.notify, kyt.ui, kyt.nodes), so that QT_LOGGING_RULES can single one out.
// Traces are debug messages, off unless the rules switch them on: QT_LOGGING_RULES=kyt.nodes.debug=true
// traces every node datagram sent and received.
#include "model/log_sink.h"

namespace kyt::platform {

class QtLogSink final : public TLogSink {
 public:
  void Swallowed(TLogModule module, std::string_view where, std::string_view what) override;
  bool Traces(TLogModule module) const override;
  void Trace(TLogModule module, std::string_view line) override;
};

}  // namespace kyt::platform
