#include "watch_command.h"

#include <chrono>
#include <ostream>

#include "platform/json_text.h"
#include "kyt/kyt_boxes.h"
#include "kyt/node_event_log.h"

namespace kyt::ctl {
namespace {
using platform::JsonString;
constexpr int WatchStretchMs = 3'600'000;  // without --seconds, waits this long again and again
}

std::string NodeEventJson(const TLoggedNodeEvent& entry) {
  const TNodeEvent& e = entry.Event;
  return "{\"time\": " + JsonString(EventTimeText(entry.Time)) + ", \"event\": " +
         JsonString(NodeEventKindText(e.Kind)) + ", \"mac\": " + JsonString(e.Mac) +
         ", \"node\": " + JsonString(e.Node) + ", \"text\": " + JsonString(e.Text) + "}";
}

int Watch(const Options& options, Session& s) {
  s.Boxes.OnNodeEvent = [&options, &out = s.Out](const TNodeEvent& event) {
    const TLoggedNodeEvent entry{std::chrono::system_clock::now(), event};
    // Each line is flushed: a script reading the pipe sees an event when it happens.
    out << (options.Json ? NodeEventJson(entry) : EventLine(entry)) << std::endl;
  };
  const auto never = [] { return false; };
  do {
    s.WaitUntil(never, options.Seconds ? *options.Seconds * 1000 : WatchStretchMs);
  } while (!options.Seconds);
  s.Boxes.OnNodeEvent = nullptr;
  return ExitOk;
}

}  // namespace kyt::ctl
