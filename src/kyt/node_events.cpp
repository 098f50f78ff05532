/*
 * Maps each node event kind to the short word the event log and the watch command print. A value
 * outside the enumeration gives an empty view.
 */
#include "kyt/node_events.h"

namespace kyt {

std::string_view NodeEventKindText(TNodeEventKind kind) {
  switch (kind) {
    case TNodeEventKind::Appeared: return "appeared";
    case TNodeEventKind::NotAlive: return "not alive";
    case TNodeEventKind::Back: return "back";
    case TNodeEventKind::Rebooted: return "rebooted";
    case TNodeEventKind::Changed: return "changed";
    case TNodeEventKind::Sent: return "sent";
    case TNodeEventKind::Confirmed: return "confirmed";
    case TNodeEventKind::Refused: return "refused";
    case TNodeEventKind::TimedOut: return "timed out";
  }
  return {};
}

}  // namespace kyt
