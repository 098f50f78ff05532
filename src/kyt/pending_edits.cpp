/*
 * Tracks the port edits sent to a node in two lists, waiting and failed, and words edits for the
 * operator. Sent puts an edit in waiting after dropping any earlier edit of the same port and
 * setting from both lists. Confirm removes the port's edits that the reported record shows,
 * answering only the waiting ones, and Expire moves waiting edits past the time-out to failed.
 * Reports and edits are compared on one scale, with ReportedEditValue producing it for reports.
 */
#include "kyt/pending_edits.h"

#include <algorithm>

#include "kyt/port_frame_layout.h"
#include "kyt/port_protocols.h"

namespace kyt {
namespace {

bool SameSetting(const TPendingEdit& a, int port, TPortEdit what) { return a.Port == port && a.What == what; }

std::string Switched(const char* name, std::int64_t wanted) {
  return std::string(name) + (wanted != 0 ? " on" : " off");
}

}  // namespace

std::int64_t UnicastEditValue(bool on, platform::Ipv4Address address) {
  // Bit 32 marks unicast on and the low 32 bits hold the address, so "on with address value A" is
  // 2^32 + A. Off is 0 whatever the address, so two off values compare equal.
  return on ? std::int64_t{1} << 32 | address.ToUint32() : 0;
}

std::int64_t ReportedEditValue(TPortEdit edit, const TKytPortRecord& reported) {
  switch (edit) {
    case TPortEdit::Mode: return WithoutBit7(reported.Mode);
    case TPortEdit::Protocol: return WithoutBit7(reported.Protocol);
    case TPortEdit::Subnet: return reported.Subnet;
    case TPortEdit::Universe: return reported.Universe;
    case TPortEdit::Size: return reported.Size;
    // Switches become 0 or 1, so any non-zero byte the node reports matches a wanted value of 1.
    case TPortEdit::OffsetMode: return reported.OffsetMode != 0;
    case TPortEdit::Termination: return reported.Termination != 0;
    case TPortEdit::Unicast: return UnicastEditValue(reported.UnicastOn != 0, reported.UnicastIp);
  }
  return 0;
}

std::string PortEditText(const TPortFrameLayout& layout, TPortEdit edit, std::int64_t wanted) {
  switch (edit) {
    case TPortEdit::Mode: {
      // Modes the frame offers but the columns do not are starred in the shared table.
      std::string_view name = ModeName(static_cast<std::uint8_t>(wanted));
      if (name.starts_with('*')) name.remove_prefix(1);
      return "Mode " + std::string(name);
    }
    case TPortEdit::Protocol:
      return std::string(ProtocolName(static_cast<std::uint8_t>(wanted), layout.Mode == pmDmxOut));
    // The subnet is shown on the frame's scale by adding SubnetOffset. For example, a Compulite
    // port (offset 1, label "VC") with wanted 0 reads "VC 1".
    case TPortEdit::Subnet: return layout.SubnetLabel + " " + std::to_string(wanted + layout.SubnetOffset);
    // Universes are kept 0-based and shown 1-based, so wanted 2 reads "Universe 3".
    case TPortEdit::Universe: return layout.UniverseLabel + " " + std::to_string(wanted + 1);
    case TPortEdit::Size: return "Size " + std::to_string(wanted);
    case TPortEdit::OffsetMode: return Switched("Offset mode", wanted);
    case TPortEdit::Termination: return Switched("Termination", wanted);
    case TPortEdit::Unicast:
      if (wanted == 0) return "Multicast";
      // The cast keeps the low 32 bits, which drops the on bit and leaves the address.
      return "Unicast to " + platform::Ipv4Address(static_cast<std::uint32_t>(wanted)).ToString();
  }
  return {};
}

std::string WaitingMessage(const std::string& edits) { return "Waiting for the node: " + edits; }

std::string NotTakenMessage(const std::string& edits) { return "The node did not take " + edits + "."; }

void TPendingEdits::Sent(TPendingEdit edit) {
  const auto same = [&edit](const TPendingEdit& e) { return SameSetting(e, edit.Port, edit.What); };
  // Dropping from both lists keeps at most one edit per port and setting, so Find's first match is
  // the only one.
  std::erase_if(waiting_, same);
  std::erase_if(failed_, same);
  waiting_.push_back(std::move(edit));
}

std::vector<TPendingEdit> TPendingEdits::Confirm(int port, const TKytPortRecord& reported) {
  const auto shown = [port, &reported](const TPendingEdit& e) {
    return e.Port == port && ReportedEditValue(e.What, reported) == e.Wanted;
  };
  // Failed edits the report now shows are dropped without being answered.
  std::erase_if(failed_, shown);
  std::vector<TPendingEdit> confirmed;
  // stable_partition keeps unshown edits in front in their order and puts the shown ones behind.
  // Those are moved into the result and erased.
  const auto settled = std::stable_partition(waiting_.begin(), waiting_.end(), [&](const TPendingEdit& e) { return !shown(e); });
  std::move(settled, waiting_.end(), std::back_inserter(confirmed));
  waiting_.erase(settled, waiting_.end());
  return confirmed;
}

std::vector<TPendingEdit> TPendingEdits::Expire(double now, double timeoutDays) {
  std::vector<TPendingEdit> expired;
  // An edit is due when now - SentAt >= timeoutDays. For example, sent at 10.0 with now 10.5 and a
  // time-out of 0.25 gives 0.5 ≥ 0.25, so it is due.
  const auto due = std::stable_partition(waiting_.begin(), waiting_.end(),
                                         [&](const TPendingEdit& e) { return now - e.SentAt < timeoutDays; });
  // Due edits are copied for the caller and moved into failed, in their waiting order.
  std::copy(due, waiting_.end(), std::back_inserter(expired));
  std::move(due, waiting_.end(), std::back_inserter(failed_));
  waiting_.erase(due, waiting_.end());
  return expired;
}

const TPendingEdit* TPendingEdits::Find(const std::vector<TPendingEdit>& edits, int port, TPortEdit what) {
  const auto it = std::find_if(edits.begin(), edits.end(), [&](const TPendingEdit& e) { return SameSetting(e, port, what); });
  return it == edits.end() ? nullptr : &*it;
}

std::string TPendingEdits::JoinedTexts(const std::vector<TPendingEdit>& edits, int port) {
  std::string text;
  for (const TPendingEdit& e : edits)
    if (e.Port == port) text += (text.empty() ? "" : ", ") + e.Text;
  return text;
}

}  // namespace kyt
