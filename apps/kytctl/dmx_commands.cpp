/*
 * Carries out a parsed dmx command. It builds the protocol object for the chosen protocol, points
 * it at the session's network and opens its sockets. Then it either sends the levels a set number
 * of times, or enables one block at the requested universe and prints that block whenever a
 * datagram changes its write count. All waiting goes through the session's WaitUntil. Failing to
 * open the sockets and a datagram the network refuses both end with DmxExitNoSockets.
 */
#include "dmx_commands.h"

#include <ostream>
#include <span>
#include <string>

#include "dmx/dmx_area.h"
#include "ethernet_dmx/pathport_net.h"
#include "ethernet_dmx/shownet.h"
#include "ethernet_dmx/vorn_pool_protocol.h"

namespace kyt::ctl {
namespace {

// Pairs each protocol value with one concrete class. SendOnce casts back to that class by the same
// value, so the two switches must stay in step. The null result is reached only by a value outside
// the three cases.
Owned<TDmxEtherProtocol> MakeProtocol(DmxProtocol protocol) {
  switch (protocol) {
    case DmxProtocol::Pool: return MakeOwned<TVornPoolProtocol>();
    case DmxProtocol::ShowNet: return MakeOwned<TShowNet>();
    case DmxProtocol::Pathport: return MakeOwned<TPathPortNet>();
  }
  return nullptr;
}

// Used only in the message when the sockets cannot be opened. ShowNet is the one protocol that
// names two ports.
std::string Ports(DmxProtocol protocol) {
  switch (protocol) {
    case DmxProtocol::Pool: return "port " + std::to_string(PoolPort);
    case DmxProtocol::ShowNet:
      return "ports " + std::to_string(ShowNetStatusPort) + " and " + std::to_string(ShowNetDataPort);
    case DmxProtocol::Pathport: return "port " + std::to_string(PathportPort);
  }
  return {};
}

// The protocol with its sockets open, or none after saying why not.
Owned<TDmxEtherProtocol> OpenProtocol(const DmxOptions& options, DmxSession& s) {
  Owned<TDmxEtherProtocol> protocol = MakeProtocol(options.Protocol);
  // The network is set before Open so that the sockets are opened on the session's network.
  // InitializationFailed is read only after Open has run.
  protocol->SetNetwork(s.Network);
  protocol->Open();
  if (!protocol->InitializationFailed()) return protocol;
  s.Err << "kytctl: cannot open the " << DmxProtocolName(options.Protocol) << " sockets ("
        << platform::Ipv4Address::Any().ToString() << " " << Ports(options.Protocol) << ")\n";
  return nullptr;
}

// The same wording is used for the send report and for the plain listen line.
std::string Where(const DmxOptions& options) {
  if (options.Protocol == DmxProtocol::Pool)
    return "group " + std::to_string(options.Group) + " universe " + std::to_string(options.Universe);
  return "address " + std::to_string(options.Address);
}

// One datagram of the command; false when the network did not take it.
bool SendOnce(const DmxOptions& options, TDmxEtherProtocol& protocol) {
  const std::span<const std::uint8_t> levels(options.Levels);
  switch (options.Protocol) {
    case DmxProtocol::Pool: {
      // The whole universe, or the run of slots from the offset.
      const auto slots = options.Count == levels.size() ? levels : levels.subspan(options.Offset, options.Count);
      return static_cast<TVornPoolProtocol&>(protocol).SendUniverse(options.Group, options.Universe, options.Offset,
                                                                    options.Target, slots);
    }
    case DmxProtocol::ShowNet: {
      auto& shownet = static_cast<TShowNet&>(protocol);
      // ShowNet and Pathport always take the first Count slots from slot 0. Levels given with
      // --offset were copied into the array at that offset. For example, --offset 3 --levels 9
      // --count 4 sends 0,0,0,9.
      return shownet.SendSlots(options.Address, levels.first(options.Count),
                               options.Broadcast.value_or(shownet.DefaultBroadcast()));
    }
    case DmxProtocol::Pathport:
      return static_cast<TPathPortNet&>(protocol).SendSlots(options.Address, levels.first(options.Count));
  }
  return false;
}

int Send(const DmxOptions& options, DmxSession& s) {
  const Owned<TDmxEtherProtocol> protocol = OpenProtocol(options, s);
  if (!protocol) return DmxExitNoSockets;
  for (int sent = 0; sent < options.Repeat; ++sent) {
    // The wait comes between sends only. The condition never holds, so each wait runs the full
    // interval while events are handled. For example, Repeat 3 with interval 25 makes three sends
    // about 50 ms apart in all.
    if (sent > 0) s.WaitUntil([] { return false; }, options.IntervalMs);
    // The first refused datagram ends the command; the datagrams before it have already gone out.
    if (!SendOnce(options, *protocol)) {
      s.Err << "kytctl: " << DmxProtocolName(options.Protocol) << " " << Where(options) << ": the datagram could not be sent\n";
      return DmxExitNoSockets;
    }
  }
  s.Out << "sent " << DmxProtocolName(options.Protocol) << " " << Where(options) << ", " << options.Count << " slots, "
        << options.Repeat << (options.Repeat == 1 ? " time\n" : " times\n");
  return DmxExitOk;
}

// One JSON object per line with --json, otherwise a text line such as "pathport address 7 from
// <sender>: 0 255 …". Either form carries every slot of the block, not only the slots that
// changed.
std::string Line(const DmxOptions& options, const TDmxBlock& block, platform::Ipv4Address from) {
  std::string line;
  const auto& slots = block.Data();
  if (options.Json) {
    line = "{\"protocol\":\"" + std::string(DmxProtocolName(options.Protocol)) + "\",";
    line += options.Protocol == DmxProtocol::Pool
                ? "\"group\":" + std::to_string(options.Group) + ",\"universe\":" + std::to_string(options.Universe)
                : "\"address\":" + std::to_string(options.Address);
    line += ",\"from\":\"" + from.ToString() + "\",\"slots\":[";
    for (std::size_t i = 0; i < slots.size(); ++i) line += (i ? "," : "") + std::to_string(slots[i]);
    return line + "]}";
  }
  line = std::string(DmxProtocolName(options.Protocol)) + " " + Where(options) + " from " + from.ToString() + ":";
  for (const std::uint8_t slot : slots) line += " " + std::to_string(slot);
  return line;
}

int Listen(const DmxOptions& options, DmxSession& s) {
  const Owned<TDmxEtherProtocol> protocol = OpenProtocol(options, s);
  if (!protocol) return DmxExitNoSockets;
  // One Out block at the universe asked for; the protocol's other blocks stay off.
  TDmxBlock& block = *protocol->OutArea()->Block(0);
  if (options.Protocol == DmxProtocol::Pool) {
    block.SetGroup(options.Group);
    block.SetUniverse(options.Universe);
  } else {
    // ShowNet and Pathport keep the flat address in the block's universe field.
    block.SetUniverse(options.Address);
  }
  block.SetEnabled(true);
  int lines = 0;
  // The write count is taken as a baseline. A datagram that did not write this block leaves the
  // count unchanged and prints nothing.
  std::uint32_t writes = block.WriteCount();
  protocol->OnDatagram = [&](platform::UdpEndpoint source) {
    // Once Frames lines are printed, later datagrams are ignored even before WaitUntil notices the
    // limit.
    if (block.WriteCount() == writes || (options.Frames && lines >= *options.Frames)) return;
    writes = block.WriteCount();
    s.Out << Line(options, block, source.Address) << std::endl;
    ++lines;
  };
  // Ends after Frames lines or after Seconds seconds; without --frames, only the time ends it.
  s.WaitUntil([&] { return options.Frames && lines >= *options.Frames; }, options.Seconds * 1000);
  // The callback captures block, lines and writes by reference, so it is cleared before they go
  // out of scope.
  protocol->OnDatagram = nullptr;
  return DmxExitOk;
}

}  // namespace

int RunDmxCommand(const DmxOptions& options, DmxSession& session) {
  // Any verb other than Send is treated as Listen.
  return options.Verb == DmxVerb::Send ? Send(options, session) : Listen(options, session);
}

}  // namespace kyt::ctl
