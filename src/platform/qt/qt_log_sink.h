#pragma once
// The programs' log sink: contained failures go to Qt's logging as warnings, in one category per
// module (kyt.model, kyt.notify, kyt.ui), so that QT_LOGGING_RULES can single one out.
#include "model/log_sink.h"

namespace kyt::platform {

class QtLogSink final : public TLogSink {
 public:
  void Swallowed(TLogModule module, std::string_view where, std::string_view what) override;
};

}  // namespace kyt::platform
