#pragma once
// What happens to a node as an operator follows it: it appears, goes silent, comes back or
// restarts, reports other settings, and takes or ignores the commands sent to it. The node
// collection reports each as it happens; the window's event log lists them and `kytctl watch`
// prints them.
#include <string>
#include <string_view>

namespace kyt {

enum class TNodeEventKind { Appeared, NotAlive, Back, Rebooted, Changed, Sent, Confirmed, Refused, TimedOut };

struct TNodeEvent {
  TNodeEventKind Kind = TNodeEventKind::Appeared;
  std::string Mac;   // "00:50:C2:12:34:56"
  std::string Node;  // the node's name as it is listed
  std::string Text;  // what changed or which command, empty where the kind says it all
};

// "appeared", "not alive", "back", "rebooted", "changed", "sent", "confirmed", "refused", "timed out".
std::string_view NodeEventKindText(TNodeEventKind kind);

}  // namespace kyt
