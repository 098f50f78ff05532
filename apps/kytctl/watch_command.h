#pragma once
// `kytctl watch`: the nodes' events as they happen, one line each.
#include "ctl_commands.h"

namespace kyt {
struct TLoggedNodeEvent;
}

namespace kyt::ctl {

// The event as one JSON object: {"time", "event", "mac", "node", "text"}.
std::string NodeEventJson(const TLoggedNodeEvent& entry);
// Prints every node event until the --seconds are up, or until the process is interrupted.
int Watch(const Options& options, Session& session);

}  // namespace kyt::ctl
