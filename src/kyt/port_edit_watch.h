#pragma once
// The edits of one node port that were sent and not yet confirmed. A node is never changed by the
// program itself: it shows a new value only once the node reports it. The setup frame keeps the
// edits it sent here, drops each one a reply confirms, and tells the operator about those the node
// did not take within the command time-out.
#include <cstdint>
#include <string>
#include <vector>

#include "kyt/kyt_wire.h"

namespace kyt {

// The port settings an operator edits one at a time.
enum class TPortEdit { Mode, Protocol, Subnet, Universe, Size, OffsetMode, Termination, Unicast };

// The value of the setting in a port record as the node reported it, on the scale Sent takes:
// the protocol without bit 7, switches as 0 or 1, unicast as the address with bit 32 for "on".
std::int64_t ReportedEditValue(TPortEdit edit, const TKytPortRecord& reported);
// The value Sent takes for a unicast edit.
std::int64_t UnicastEditValue(bool on, platform::Ipv4Address address);

class TPortEditWatch {
 public:
  // An edit was sent; `text` names it for the operator ("Universe 5"). A later edit of the same
  // setting replaces the earlier one.
  void Sent(TPortEdit edit, std::int64_t wanted, std::string text);
  // Drops the edits the reported record confirms.
  void Confirm(const TKytPortRecord& reported);
  // Takes the edits still waiting; the frame calls it when the command time-out has run out.
  std::vector<std::string> TakeUnconfirmed();
  // Forgets everything, as when the frame shows another node.
  void Clear() { waiting_.clear(); }

  bool Waiting() const { return !waiting_.empty(); }
  // The texts of the waiting edits, joined by ", ".
  std::string WaitingText() const;

 private:
  struct Edit {
    TPortEdit What;
    std::int64_t Wanted;
    std::string Text;
  };
  std::vector<Edit> waiting_;
};

}  // namespace kyt
