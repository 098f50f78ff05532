#include "ctl_commands.h"

#include <algorithm>
#include <ostream>

#include "config_commands.h"
#include "kyt/kyt_boxes.h"
#include "kyt/port_limits.h"
#include "kyt/port_protocols.h"
#include "kyt_version.h"
#include "node_report.h"
#include "watch_command.h"
#include "platform/text_reading.h"

namespace kyt::ctl {
namespace {

// Every live node sends its status once a status period: one period heard whole, with a margin for
// late datagrams and for a burst still being read, lists them all.
constexpr int DiscoverMarginMs = 250;
// A polled node that has not answered when the next poll would be due is not waited for.
constexpr int PollAnswerMs = static_cast<int>(kKytPollPeriod.count());

int Discover(const Options& options, Session& s) {
  for (const platform::Ipv4Address& address : options.Poll) s.Boxes.SetPredefinedAddress(*s.Boxes.AddPredefinedNode(), address);
  std::vector<TCustomKytBox*> polled = ListedNodes(s.Boxes);
  std::erase_if(polled, [](const TCustomKytBox* node) { return !node->Predefined() || node->Ip().IsAny(); });
  if (options.Seconds) {
    s.WaitUntil([] { return false; }, *options.Seconds * 1000);
  } else {
    s.Boxes.PollPredefined();  // now, not a tick later
    const int listenMs = StatusWindowMs(options);
    s.WaitUntil([] { return false; }, listenMs);
    const auto allAnswered = [&] {
      return std::all_of(polled.begin(), polled.end(), [](const TCustomKytBox* node) { return node->Alive(); });
    };
    if (listenMs < PollAnswerMs) s.WaitUntil(allAnswered, PollAnswerMs - listenMs);
  }
  const std::vector<TCustomKytBox*> nodes = ListedNodes(s.Boxes);
  s.Out << (options.Json ? NodesAsJson(nodes) : NodesAsTable(nodes));
  return ExitOk;
}

int SetIp(const Options& options, Session& s) {
  if (!s.Boxes.SetIpByMac(KytSetIpCommand{options.Mac, options.Ip, options.Mask, options.Dhcp})) {
    s.Err << "kytctl: the set-IP command could not be sent\n";
    return ExitBadInput;
  }
  s.Out << "set-ip sent to " << FormatMac(options.Mac) << ": " << options.Ip.ToString() << " mask "
        << options.Mask.ToString() << " DHCP " << int(options.Dhcp) << "\n";
  return ExitOk;
}

// The node with the MAC once it has reported its settings, or none after the time-out.
TKytBox* AwaitNode(const Options& options, Session& s) {
  TKytBox* node = nullptr;
  s.WaitUntil(
      [&] {
        node = dynamic_cast<TKytBox*>(s.Boxes.FindByMac(options.Mac));
        return node && node->Alive() && node->SettingsReceived();
      },
      options.TimeoutMs);
  if (node && node->Alive() && node->SettingsReceived()) return node;
  s.Err << "kytctl: node " << FormatMac(options.Mac) << " does not answer\n";
  return nullptr;
}

// Waits for a reply in which the node reports what was asked; prints it or says it was not confirmed.
int Confirm(Session& s, const Options& options, const std::function<bool()>& confirmed, const std::string& what) {
  if (!s.WaitUntil(confirmed, options.TimeoutMs)) {
    s.Err << "kytctl: " << what << ": not confirmed\n";
    return ExitNotConfirmed;
  }
  s.Out << what << "\n";
  return ExitOk;
}

// Checks every requested port change against what the port will be once the earlier changes of
// the same command are in, so that nothing is sent when any of them would be refused.
std::string PortRefusal(const TKytBox& node, const PortChanges& c) {
  if (c.Port >= node.PortCount()) return "the node has no port " + std::to_string(c.Port + 1);
  TPortLimitState port = node.ReportedLimitState(c.Port);
  port.Mode = c.Mode.value_or(port.Mode);
  port.Protocol = c.Protocol.value_or(port.Protocol);
  port.OffsetMode = c.OffsetMode.value_or(port.OffsetMode) && port.Mode == pmDmxOut;
  const std::pair<TPortSetting, std::optional<std::int64_t>> requested[] = {
      {TPortSetting::Protocol, c.Protocol}, {TPortSetting::Subnet, c.Subnet},
      {TPortSetting::Universe, c.Universe}, {TPortSetting::Size, c.Size}};
  for (const auto& [setting, value] : requested) {
    if (!value) continue;
    if (std::string refusal = PortSettingRefusal(setting, *value, port); !refusal.empty()) return refusal;
  }
  return {};
}

int Port(const Options& options, Session& s, TKytBox& node) {
  const PortChanges& c = options.Changes;
  if (const std::string refusal = PortRefusal(node, c); !refusal.empty()) {
    s.Err << "kytctl: refused: " << refusal << "\n";
    return ExitRefused;
  }
  const int p = c.Port;
  const std::string port = "port " + std::to_string(p + 1) + " ";
  auto reported = [&node, p]() -> const TKytPortRecord& { return node.Ports()[static_cast<std::size_t>(p)].Reported; };
  // One change at a time, each confirmed before the next, so that every limit the node object checks
  // is taken from a port that already reports the earlier changes.
  struct Step {
    bool wanted;
    std::function<void()> apply;
    std::function<bool()> confirmed;
    std::function<std::string()> text;
  };
  const std::vector<Step> steps{
      {c.Mode.has_value(),
       [&] { EditField(&node, true, FK_ByteKind, 0, 0, &*c.Mode, KytPortField_Mode + p); },
       [&] { return WithoutBit7(reported().Mode) == *c.Mode; },
       [&] { return port + "mode " + std::string(ModeName(*c.Mode)); }},
      {c.Protocol.has_value(),
       [&] { EditField(&node, true, FK_ByteKind, 0, 0, &*c.Protocol, KytPortField_Protocol + p); },
       [&] { return node.ReportedProtocol(p) == *c.Protocol; },
       [&] { return port + "protocol " + std::string(ProtocolName(*c.Protocol, WithoutBit7(reported().Mode) == pmDmxOut)); }},
      {c.OffsetMode.has_value(),
       [&] { const std::uint8_t on = *c.OffsetMode; EditField(&node, true, FK_Bool, 0, 0, &on, KytPortField_OffsetMode + p); },
       [&] { return (reported().OffsetMode != 0) == *c.OffsetMode; },
       [&] { return port + "offset-mode " + (*c.OffsetMode ? "on" : "off"); }},
      {c.Subnet.has_value(),
       [&] { EditField(&node, true, FK_Word, 0, 0, &*c.Subnet, KytPortField_Subnet + p); },
       [&] { return reported().Subnet == *c.Subnet; },
       [&] { return port + "subnet " + std::to_string(reported().Subnet); }},
      {c.Universe.has_value(),
       [&] { EditField(&node, true, FK_Word, 0, 0, &*c.Universe, KytPortField_Universe + p); },
       [&] { return reported().Universe == *c.Universe; },
       [&] { return port + "universe " + std::to_string(reported().Universe); }},
      {c.Size.has_value(),
       [&] { EditField(&node, true, FK_Word, 0, 0, &*c.Size, KytPortField_Size + p); },
       [&] { return reported().Size == *c.Size; },
       [&] { return port + "size " + std::to_string(reported().Size); }},
      {c.Termination.has_value(),
       [&] { node.SetPortTermination(p, *c.Termination); },
       [&] { return (reported().Termination != 0) == *c.Termination; },
       [&] { return port + "termination " + (reported().Termination ? "on" : "off"); }},
      {c.Unicast.has_value(),
       [&] { node.SetPortUnicast(p, c.Unicast->has_value(), c.Unicast->value_or(platform::Ipv4Address())); },
       [&] {
         return (reported().UnicastOn != 0) == c.Unicast->has_value() &&
                (!c.Unicast->has_value() || reported().UnicastIp == **c.Unicast);
       },
       [&] { return port + "unicast " + (reported().UnicastOn ? reported().UnicastIp.ToString() : std::string("off")); }},
  };
  for (const Step& step : steps) {
    if (!step.wanted) continue;
    step.apply();
    if (!s.WaitUntil(step.confirmed, options.TimeoutMs)) {
      s.Err << "kytctl: " << port << "change not confirmed\n";
      return ExitNotConfirmed;
    }
    s.Out << step.text() << "\n";
  }
  return ExitOk;
}

}  // namespace

std::vector<TCustomKytBox*> ListedNodes(TKytBoxes& boxes) {
  std::vector<TCustomKytBox*> nodes;
  for (std::int32_t i = 0; i < boxes.SubCount(); ++i)
    if (auto* node = dynamic_cast<TCustomKytBox*>(boxes.SubAt(i))) nodes.push_back(node);
  return nodes;
}

int StatusWindowMs(const Options& options) { return options.PeriodMs + DiscoverMarginMs; }

int RunCommand(const Options& options, Session& s) {
  switch (options.Command) {
    case Verb::Help:
      s.Out << UsageText();
      return ExitOk;
    case Verb::Version:
      s.Out << "kytctl " << version::ProductVersion << "\n";
      return ExitOk;
    case Verb::Discover:
      return Discover(options, s);
    case Verb::Watch:
      return Watch(options, s);
    case Verb::SetIp:
      return SetIp(options, s);
    case Verb::Export:
      return ExportNodes(options, s);
    case Verb::Import:
      return ImportNodes(options, s);
    default:
      break;
  }
  TKytBox* node = AwaitNode(options, s);
  if (!node) return ExitBadInput;
  switch (options.Command) {
    case Verb::Identify:
      EditField(node, true, FK_Command, 0, 0, nullptr, KytField_Identify);
      s.Out << "identify sent to " << FormatMac(options.Mac) << "\n";
      return ExitOk;
    case Verb::Name: {
      EditField(node, true, FK_Text, 0, 0, &options.Text, 0);
      // The name as the node reports it back: trimmed as the node trims it, then as the wire carries it.
      const std::string expected = NameAsCarried(platform::TrimBlanks(options.Text));
      return Confirm(s, options, [&] { return node->NameOrEmpty() == expected; }, "name " + expected);
    }
    case Verb::Leds: {
      const std::uint8_t on = options.On ? 1 : 0;
      EditField(node, true, FK_Bool, 0, 0, &on, KytField_Leds);
      return Confirm(s, options, [&] { return (node->LedState() != 0) == options.On; },
                     std::string("leds ") + (options.On ? "on" : "off"));
    }
    case Verb::WebAdmin:
      node->SetWebAdminDisabled(options.On);
      return Confirm(s, options, [&] { return node->WebAdminDisabled() == options.On; },
                     std::string("webadmin ") + (options.On ? "disabled" : "enabled"));
    case Verb::Port:
      return Port(options, s, *node);
    default:
      return ExitBadInput;
  }
}

}  // namespace kyt::ctl
