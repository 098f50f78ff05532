#pragma once
// Applies an import plan to the nodes: one command at a time, each confirmed by a reply in which the
// node reports the wanted value, or given up after the command time-out. It never waits: it sends a
// command and returns, and moves on when told that a node reported (the owner forwards the
// collection's data-changed notifications) or when its timer runs out.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kyt/node_config_plan.h"
#include "platform/timer.h"

namespace kyt {

class TKytBoxes;
class TKytBox;
class TVornObject;

enum class TApplyOutcome { Confirmed, Refused, TimedOut };

struct TApplyResult {
  std::size_t Node = 0;  // index in the plan
  TConfigItem Item;
  TApplyOutcome Outcome = TApplyOutcome::Confirmed;
  std::string Reason;  // why it was refused or not confirmed; empty when confirmed
  std::string Text;    // the setting and its value, and the reason: "port 1 universe 300: universe 300 is above ..."

};

// How many results ended each way.
struct TApplyCounts {
  int Confirmed = 0;
  int Refused = 0;
  int TimedOut = 0;
};
TApplyCounts CountOutcomes(const std::vector<TApplyResult>& results);

class TNodeConfigApply {
 public:
  // The nodes are looked up by MAC at every step, so a node that leaves the collection meanwhile
  // leaves nothing dangling.
  TNodeConfigApply(TKytBoxes& boxes, platform::TimerFactory& timers, std::vector<TNodePlan> plan,
                   std::int64_t commandTimeoutMs);
  TNodeConfigApply(const TNodeConfigApply&) = delete;
  TNodeConfigApply& operator=(const TNodeConfigApply&) = delete;

  // Sends the first command (or finishes at once when nothing is to change).
  void Start();
  // A node of the collection announced a change: when it is the node waited for and reports the
  // wanted value, the step is confirmed and the next command goes out.
  void NodeChanged(const TVornObject* object);

  bool Finished() const { return next_ >= steps_.size() && !waiting_; }
  const std::vector<TNodePlan>& Plan() const { return plan_; }
  const std::vector<TApplyResult>& Results() const { return results_; }
  // Called for each result as it is known, then once when every step is done.
  std::function<void(const TApplyResult&)> OnResult;
  std::function<void()> OnFinished;

 private:
  struct Step {
    std::size_t Node;
    TConfigItem Item;
  };
  // Starts steps until one waits for the node or none is left.
  void Advance();
  // Sends the step's command; answers why it was not sent, or empty when it went out.
  std::string Send(const Step& step, TKytBox& node);
  void Record(const Step& step, TApplyOutcome outcome, std::string reason);
  void TimedOut();
  bool Reports(const Step& step, const TKytBox& node) const;

  TKytBoxes& boxes_;
  std::vector<TNodePlan> plan_;
  std::int64_t commandTimeoutMs_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;  // the first step not started
  bool waiting_ = false;  // the step before next_ waits for its confirmation
  bool started_ = false;
  std::unique_ptr<platform::Timer> timeout_;
  std::vector<TApplyResult> results_;
};

// "confirmed", "refused", "timed out".
std::string ApplyOutcomeText(TApplyOutcome outcome);

}  // namespace kyt
