/*
 * Keeps the edits sent to one port until a report confirms them. Sent replaces any earlier edit of
 * the same setting, and Confirm drops those whose wanted value the report shows. TakeUnconfirmed
 * hands back the texts of the rest and empties the list. Wanted values must be on
 * ReportedEditValue's scale, using UnicastEditValue for unicast, or Confirm never matches them.
 */
#include "kyt/port_edit_watch.h"

#include <algorithm>

#include "kyt/port_protocols.h"

namespace kyt {

std::int64_t UnicastEditValue(bool on, platform::Ipv4Address address) {
  return on ? std::int64_t{1} << 32 | address.ToUint32() : 0;
}

std::int64_t ReportedEditValue(TPortEdit edit, const TKytPortRecord& reported) {
  switch (edit) {
    case TPortEdit::Mode: return WithoutBit7(reported.Mode);
    case TPortEdit::Protocol: return WithoutBit7(reported.Protocol);
    case TPortEdit::Subnet: return reported.Subnet;
    case TPortEdit::Universe: return reported.Universe;
    case TPortEdit::Size: return reported.Size;
    case TPortEdit::OffsetMode: return reported.OffsetMode != 0;
    case TPortEdit::Termination: return reported.Termination != 0;
    case TPortEdit::Unicast: return UnicastEditValue(reported.UnicastOn != 0, reported.UnicastIp);
  }
  return 0;
}

void TPortEditWatch::Sent(TPortEdit edit, std::int64_t wanted, std::string text) {
  // Keeping one entry per setting means WaitingText never lists a setting twice.
  std::erase_if(waiting_, [edit](const Edit& e) { return e.What == edit; });
  waiting_.push_back({edit, wanted, std::move(text)});
}

void TPortEditWatch::Confirm(const TKytPortRecord& reported) {
  std::erase_if(waiting_, [&reported](const Edit& e) { return ReportedEditValue(e.What, reported) == e.Wanted; });
}

std::vector<std::string> TPortEditWatch::TakeUnconfirmed() {
  std::vector<std::string> texts;
  for (const Edit& e : waiting_) texts.push_back(e.Text);
  // After the texts are taken the watch is empty, so the same edits are not reported again.
  waiting_.clear();
  return texts;
}

std::string TPortEditWatch::WaitingText() const {
  std::string text;
  for (const Edit& e : waiting_) text += (text.empty() ? "" : ", ") + e.Text;
  return text;
}

}  // namespace kyt
