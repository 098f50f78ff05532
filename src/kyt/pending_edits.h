#pragma once
// The port edits a node was sent and has not yet confirmed. A node is never changed by the program
// itself: it shows a new value only once the node reports it. Until then the edit waits here; a reply
// that reports the wanted value settles it, and one the node has not taken within the time-out
// becomes a failed edit, which stays marked until the setting is edited again or the node reports
// the wanted value after all.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kyt/kyt_wire.h"

namespace kyt {

struct TPortFrameLayout;

// The port settings an operator edits one at a time.
enum class TPortEdit { Mode, Protocol, Subnet, Universe, Size, OffsetMode, Termination, Unicast };

// The value of the setting in a port record as the node reported it, on the scale edits are kept
// on: the protocol without bit 7, switches as 0 or 1, unicast as the address with bit 32 for "on".
std::int64_t ReportedEditValue(TPortEdit edit, const TKytPortRecord& reported);
// The value kept for a unicast edit.
std::int64_t UnicastEditValue(bool on, platform::Ipv4Address address);
// How the operator reads an edit of a port laid out as `layout`: "Universe 3", "Mode DMX Out",
// "ShowNet", "Unicast to 10.0.0.9"; subnets and universes on the scale the port shows them.
std::string PortEditText(const TPortFrameLayout& layout, TPortEdit edit, std::int64_t wanted);
// What the operator is told of edits (their texts joined): "Waiting for the node: Universe 3",
// "The node did not take Universe 3.".
std::string WaitingMessage(const std::string& edits);
std::string NotTakenMessage(const std::string& edits);

struct TPendingEdit {
  int Port = 0;
  TPortEdit What = TPortEdit::Mode;
  std::int64_t Wanted = 0;
  std::string Text;
  double SentAt = 0;  // the node's clock, in days
};

class TPendingEdits {
 public:
  // An edit was sent; a later edit of the same setting replaces the earlier one, waiting or failed.
  void Sent(TPendingEdit edit);
  // Settles the port's edits the reported record shows, waiting or failed; answers the waiting ones
  // it confirmed.
  std::vector<TPendingEdit> Confirm(int port, const TKytPortRecord& reported);
  // Marks failed the edits sent `timeoutDays` or longer before `now`; answers them.
  std::vector<TPendingEdit> Expire(double now, double timeoutDays);

  bool Empty() const { return waiting_.empty() && failed_.empty(); }
  bool AnyWaiting() const { return !waiting_.empty(); }
  const std::vector<TPendingEdit>& WaitingEdits() const { return waiting_; }
  const std::vector<TPendingEdit>& FailedEdits() const { return failed_; }
  const TPendingEdit* Waiting(int port, TPortEdit what) const { return Find(waiting_, port, what); }
  const TPendingEdit* Failed(int port, TPortEdit what) const { return Find(failed_, port, what); }
  // The texts of the port's waiting or failed edits, joined by ", "; empty when there are none.
  std::string WaitingText(int port) const { return JoinedTexts(waiting_, port); }
  std::string FailedText(int port) const { return JoinedTexts(failed_, port); }

 private:
  static const TPendingEdit* Find(const std::vector<TPendingEdit>& edits, int port, TPortEdit what);
  static std::string JoinedTexts(const std::vector<TPendingEdit>& edits, int port);

  std::vector<TPendingEdit> waiting_;
  std::vector<TPendingEdit> failed_;
};

}  // namespace kyt
