/*
 * Runs an import plan as a flat list of steps, one per planned change of each node whose plan
 * state is Changes. Advance settles a step at once when no node answers, when the node already
 * reports the value or when the limit rule refuses it. Otherwise it sends the command, starts the
 * single-shot timer and returns. NodeChanged or TimedOut then records the open step, the one
 * before next_ while waiting_ is set, and calls Advance again. Every outcome goes through Record,
 * which builds the text and calls OnResult.
 */
#include "kyt/node_config_apply.h"

#include <optional>
#include <utility>

#include "kyt/kyt_boxes.h"
#include "kyt/port_limits.h"

namespace kyt {

TApplyCounts CountOutcomes(const std::vector<TApplyResult>& results) {
  TApplyCounts counts;
  for (const TApplyResult& result : results) {
    switch (result.Outcome) {
      case TApplyOutcome::Confirmed: ++counts.Confirmed; break;
      case TApplyOutcome::Refused: ++counts.Refused; break;
      case TApplyOutcome::TimedOut: ++counts.TimedOut; break;
    }
  }
  return counts;
}
namespace {

// A node restarts when it takes network settings: its answer may take up to the alive time-out.
constexpr std::int64_t RestartTimeoutMs = std::chrono::milliseconds(kKytAliveTimeout).count();

// The value of a setting that has limits, as the port-limit rule names it; none for the others.
std::optional<std::pair<TPortSetting, std::int64_t>> LimitedValue(TConfigField field, const TPortConfig& port) {
  switch (field) {
    case TConfigField::Mode: return std::pair{TPortSetting::Mode, std::int64_t{port.Mode}};
    case TConfigField::Protocol: return std::pair{TPortSetting::Protocol, std::int64_t{port.Protocol}};
    case TConfigField::Subnet: return std::pair{TPortSetting::Subnet, std::int64_t{port.Subnet}};
    case TConfigField::Universe: return std::pair{TPortSetting::Universe, std::int64_t{port.Universe}};
    case TConfigField::Size: return std::pair{TPortSetting::Size, std::int64_t{port.Size}};
    default: return std::nullopt;
  }
}

}  // namespace

TNodeConfigApply::TNodeConfigApply(TKytBoxes& boxes, platform::TimerFactory& timers, std::vector<TNodePlan> plan,
                                   std::int64_t commandTimeoutMs)
    : boxes_(boxes), plan_(std::move(plan)), commandTimeoutMs_(commandTimeoutMs), timeout_(timers.CreateTimer()) {
  // Nodes planned without changes add no steps, so a plan with none finishes as soon as Start
  // runs.
  for (std::size_t n = 0; n < plan_.size(); ++n) {
    if (plan_[n].State != TNodePlanState::Changes) continue;
    for (const TConfigChange& change : plan_[n].Changes) steps_.push_back({n, change.Item});
  }
  timeout_->SetSingleShot(true);
  // Single-shot: a step gets at most one time-out call, and TimedOut ignores it once the step is
  // no longer waiting.
  timeout_->SetCallback([this] { TimedOut(); });
}

void TNodeConfigApply::Start() {
  // A second call does nothing, so no command goes out twice.
  if (started_) return;
  started_ = true;
  Advance();
}

bool TNodeConfigApply::Reports(const Step& step, const TKytBox& node) const {
  return ConfigItemEqual(step.Item, NodeConfigOf(node), plan_[step.Node].Wanted);
}

void TNodeConfigApply::Advance() {
  while (next_ < steps_.size()) {
    const Step& step = steps_[next_++];
    // When no node answers for the target MAC, the step is recorded as timed out without a command
    // and the loop moves on.
    TKytBox* node = ReportingNode(boxes_, plan_[step.Node].Target);
    if (!node) {
      Record(step, TApplyOutcome::TimedOut, "not sent: the node does not answer");
      continue;
    }
    // An earlier step may have brought this value along (a protocol's highest universe, offset mode).
    if (Reports(step, *node)) {
      Record(step, TApplyOutcome::Confirmed, {});
      continue;
    }
    if (std::string refusal = Send(step, *node); !refusal.empty()) {
      Record(step, TApplyOutcome::Refused, std::move(refusal));
      continue;
    }
    waiting_ = true;
    // Only a network change waits the restart time-out; every other field waits commandTimeoutMs_.
    timeout_->SetIntervalMs(step.Item.Field == TConfigField::Network ? RestartTimeoutMs : commandTimeoutMs_);
    timeout_->Start();
    return;
  }
  // Reached only when no step is left; since later Advance calls come only from a waiting step,
  // OnFinished runs once, after the last result.
  if (OnFinished) OnFinished();
}

// Name and network commands go out without a limit check; port commands first test the value
// against the node's reported port state, so a value the node object would refuse is recorded as
// refused and never sent.
std::string TNodeConfigApply::Send(const Step& step, TKytBox& node) {
  const TNodeConfig& wanted = plan_[step.Node].Wanted;
  const int p = step.Item.Port;
  switch (step.Item.Field) {
    case TConfigField::Name: node.SetNodeName(wanted.Name); return {};
    case TConfigField::Network: node.SetNodeIp(wanted.NodeIp, wanted.Mask, wanted.DhcpMode); return {};
    default: break;
  }
  const TPortConfig& port = wanted.Ports.at(static_cast<std::size_t>(p));
  // The rule the node object refuses edits by, against the port as the node reports it now.
  if (const auto limited = LimitedValue(step.Item.Field, port)) {
    std::string refusal = PortSettingRefusal(limited->first, limited->second, node.ReportedLimitState(p));
    if (!refusal.empty()) return refusal;
  }
  switch (step.Item.Field) {
    case TConfigField::Mode: node.SetPortMode(p, port.Mode); break;
    case TConfigField::Protocol: node.SetPortProtocol(p, port.Protocol); break;
    case TConfigField::OffsetMode: node.SetPortOffsetMode(p, port.OffsetMode); break;
    case TConfigField::Subnet: node.SetPortSubnet(p, port.Subnet); break;
    case TConfigField::Universe: node.SetPortUniverse(p, port.Universe); break;
    case TConfigField::Size: node.SetPortSize(p, port.Size); break;
    case TConfigField::Termination: node.SetPortTermination(p, port.Termination); break;
    case TConfigField::Unicast: node.SetPortUnicast(p, port.UnicastOn, port.UnicastIp); break;
    default: break;
  }
  return {};
}

void TNodeConfigApply::NodeChanged(const TVornObject* object) {
  if (!waiting_) return;
  // next_ already passed the waiting step, so the open step is the one before it.
  const Step& step = steps_[next_ - 1];
  const auto* changed = dynamic_cast<const TKytBox*>(object);
  // Other objects, other nodes, or this node still reporting an older value leave the step
  // waiting.
  if (!changed || changed->Mac() != plan_[step.Node].Target || !Reports(step, *changed)) return;
  timeout_->Stop();
  waiting_ = false;
  Record(step, TApplyOutcome::Confirmed, {});
  Advance();
}

void TNodeConfigApply::TimedOut() {
  if (!waiting_) return;
  waiting_ = false;
  Record(steps_[next_ - 1], TApplyOutcome::TimedOut, "the node did not report it in time");
  Advance();
}

void TNodeConfigApply::Record(const Step& step, TApplyOutcome outcome, std::string reason) {
  const std::string done = ConfigItemLabel(step.Item) + " " + ConfigItemText(step.Item, plan_[step.Node].Wanted);
  // Text is the item's label and wanted value, followed by ": " and the reason only when there is
  // one.
  TApplyResult result{step.Node, step.Item, outcome, reason, reason.empty() ? done : done + ": " + reason};
  results_.push_back(result);
  if (OnResult) OnResult(result);
}

std::string ApplyOutcomeText(TApplyOutcome outcome) {
  switch (outcome) {
    case TApplyOutcome::Confirmed: return "confirmed";
    case TApplyOutcome::Refused: return "refused";
    case TApplyOutcome::TimedOut: return "timed out";
  }
  return {};
}

}  // namespace kyt
