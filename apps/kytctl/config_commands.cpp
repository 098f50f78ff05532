/*
 * Implements kytctl's export and import of node settings. Export waits for nodes to report and
 * writes their configurations as one document. Import reads a document, waits for the named nodes,
 * builds a plan of changes and prints it. It applies the plan only if the plan has changes, this
 * is not a dry run, and the user agrees. Applying runs the TNodeConfigApply sequencer under the
 * session's wait, with DataChangedForwarder passing the model's data-changed announcements to it
 * meanwhile, and turns the counted outcomes into the exit code.
 */
#include "config_commands.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

#include "kyt/kyt_boxes.h"
#include "kyt/node_config_apply.h"
#include "kyt/node_config_file.h"
#include "kyt/node_config_plan.h"
#include "model/announce.h"

namespace kyt::ctl {
namespace {

// Writes one line per node: its caption, its state text and, only in the Changes state, the count,
// such as " (2)". Under it comes one indented "label: from -> to" line per change.
std::string PlanText(const std::vector<TNodePlan>& plan) {
  std::string text;
  for (const TNodePlan& node : plan) {
    text += node.Caption + ": " + NodePlanStateText(node.State);
    if (node.State == TNodePlanState::Changes) text += " (" + std::to_string(node.Changes.size()) + ")";
    text += "\n";
    for (const TConfigChange& change : node.Changes)
      text += "  " + ConfigItemLabel(change.Item) + ": " + change.From + " -> " + change.To + "\n";
  }
  return text;
}

// kytctl has no notification layer of its own: while the plan is applied, the model's data-changed
// announcements go straight to the sequencer.
class DataChangedForwarder {
 public:
  // The constructor replaces any announce hook and the destructor clears it. The hook holds apply
  // by reference, so the forwarder must not outlive apply.
  explicit DataChangedForwarder(TNodeConfigApply& apply) {
    SetAnnounceHook([&apply](std::uint32_t message, TVornObject* object, std::intptr_t) {
      if (message == vnDataChanged) apply.NodeChanged(object);
    });
  }
  ~DataChangedForwarder() { SetAnnounceHook({}); }
  DataChangedForwarder(const DataChangedForwarder&) = delete;
  DataChangedForwarder& operator=(const DataChangedForwarder&) = delete;
};

bool Agreed(Session& s) {
  s.Err << "Apply these changes? [y/N] " << std::flush;
  std::string answer;
  // No input stream, end of input, or any answer other than y, Y or yes counts as no.
  if (!s.In || !std::getline(*s.In, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

int Apply(const std::vector<TNodePlan>& plan, Session& s) {
  TNodeConfigApply apply(s.Boxes, *s.Timers, plan, kKytCommandTimeout.count());
  // Prints each step's result as it arrives: the node's caption, the step text and the outcome.
  apply.OnResult = [&s, &apply](const TApplyResult& result) {
    s.Out << apply.Plan()[result.Node].Caption << ": " << result.Text << ": " << ApplyOutcomeText(result.Outcome) << "\n";
  };
  // Created before Start, so data changes during the first steps already reach the sequencer.
  const DataChangedForwarder forwarder(apply);
  apply.Start();
  // Each step ends by its own time-out at the latest (at most the alive time-out); this bound only
  // keeps a fault from hanging kytctl.
  std::int64_t changes = 0;
  for (const TNodePlan& node : plan) changes += static_cast<std::int64_t>(node.Changes.size());
  // Allows one alive time-out per change plus one. With 3 changes and an alive time-out of 5 s the
  // bound would be 20 s, and the bound is capped at INT32_MAX ms.
  const std::int64_t boundMs = (changes + 1) * std::chrono::milliseconds(kKytAliveTimeout).count();
  s.WaitUntil([&apply] { return apply.Finished(); }, static_cast<int>(std::min<std::int64_t>(boundMs, INT32_MAX)));

  const TApplyCounts counts = CountOutcomes(apply.Results());
  s.Out << "applied: " << counts.Confirmed << " confirmed, " << counts.Refused << " refused, " << counts.TimedOut
        << " timed out\n";
  // Refused outranks timed out. An apply still unfinished when the bound ends counts as not
  // confirmed.
  if (counts.Refused) return ExitRefused;
  if (counts.TimedOut || !apply.Finished()) return ExitNotConfirmed;
  return ExitOk;
}

}  // namespace

int ExportNodes(const Options& options, Session& s) {
  std::vector<TNodeConfig> configs;
  if (options.Macs.empty()) {
    // With no MACs named, the predicate is never true, so this waits the whole status window and
    // then exports every listed node that reports.
    s.WaitUntil([] { return false; }, StatusWindowMs(options));
    for (TCustomKytBox* node : ListedNodes(s.Boxes))
      if (TKytBox* reporting = ReportingNode(s.Boxes, node->Mac())) configs.push_back(NodeConfigOf(*reporting));
  } else {
    const auto allReport = [&] {
      return std::all_of(options.Macs.begin(), options.Macs.end(),
                         [&](const MacAddress& mac) { return ReportingNode(s.Boxes, mac) != nullptr; });
    };
    s.WaitUntil(allReport, options.TimeoutMs);
    for (const MacAddress& mac : options.Macs) {
      TKytBox* node = ReportingNode(s.Boxes, mac);
      if (!node) {
        s.Err << "kytctl: node " << FormatMac(mac) << " does not answer\n";
        return ExitBadInput;
      }
      // A MAC given twice is exported only once.
      const bool listed = std::any_of(configs.begin(), configs.end(), [&](const TNodeConfig& c) { return c.Mac == mac; });
      if (!listed) configs.push_back(NodeConfigOf(*node));
    }
  }
  s.Out << WriteNodeConfigDocument(configs);
  return ExitOk;
}

int ImportNodes(const Options& options, Session& s) {
  const TNodeConfigReadResult read = ReadNodeConfigFile(options.File);
  if (!read.Nodes) {
    s.Err << "kytctl: import: " << options.File << ": " << read.Error << "\nkytctl: import: nothing was sent\n";
    return ExitBadInput;
  }
  const std::vector<TNodeConfig>& wanted = *read.Nodes;
  // With --mac the document must hold exactly one node, whose settings go to the named MAC instead
  // of its own.
  if (options.HasMac && wanted.size() != 1) {
    s.Err << "kytctl: import: --mac gives one node the settings of the document's only node; " << options.File
          << " holds " << wanted.size() << "\n";
    return ExitBadInput;
  }
  const std::optional<MacAddress> target = options.HasMac ? std::optional(options.Mac) : std::nullopt;
  // Ends early once every target node reports, and otherwise after the status window.
  s.WaitUntil(
      [&] {
        return std::all_of(wanted.begin(), wanted.end(), [&](const TNodeConfig& node) {
          return ReportingNode(s.Boxes, target.value_or(node.Mac)) != nullptr;
        });
      },
      StatusWindowMs(options));

  const std::vector<TNodePlan> plan = MakeImportPlan(s.Boxes, wanted, target);
  s.Out << PlanText(plan);
  if (!PlanHasChanges(plan)) {
    s.Out << "nothing to change\n";
    return ExitOk;
  }
  // A dry run stops after printing the plan and exits with success.
  if (options.DryRun) return ExitOk;
  // --yes skips the question, and declining is not an error.
  if (!options.Yes && !Agreed(s)) {
    s.Out << "nothing was sent\n";
    return ExitOk;
  }
  return Apply(plan, s);
}

}  // namespace kyt::ctl
