/*
 * Models one network node in two layers. TCustomKytBox keeps the node's identity (model, MAC,
 * addresses and name), tracks whether it is alive and reports events; all of its commands and
 * notifications go through the owning TKytBoxes collection. TKytBox adds per-port settings. Each
 * port keeps two records: Reported, as the node last stated it, and Desired, as the user wants it.
 * An edit changes Desired, and Apply sends every port's record and files a pending edit.
 * ApplyStatusReply then copies each reported record into both records and settles the pending
 * edits it matches, and ExpireEdits, run on owner ticks, times out the rest. ForwardDmx pushes
 * ranges of the Out area into the pool for ports using the pool protocol.
 */
#include "kyt/kyt_box.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "dmx/dmx_area.h"
#include "dmx/dmx_block.h"
#include "kyt/kyt_boxes.h"
#include "kyt/node_dialogs.h"
#include "kyt/port_frame_layout.h"
#include "kyt/port_protocols.h"
#include "platform/text_reading.h"

namespace kyt {
namespace {

constexpr double ForwardRepeatDays = 4.0 / 86400.0;  // an unchanged range is forwarded again after 4 s
constexpr std::uint16_t NodeAliveTimeoutSeconds = 10;

template <class T>
T ValueAs(const void* value) {
  // Copies exactly sizeof(T) bytes, so the field value may sit at any alignment; the caller must
  // pass at least that many bytes.
  T result;
  std::memcpy(&result, value, sizeof(T));
  return result;
}

// The port of a port field id with the given base, or -1.
int PortOf(std::int32_t fieldId, int base) { return fieldId >= base && fieldId < base + 8 ? fieldId - base : -1; }

// "Port 2: Universe 3": how the events name what happened on a port.
std::string OnPort(int port, const std::string& text) { return "Port " + std::to_string(port + 1) + ": " + text; }

// The port fields edited in place, by kind and id base: the edit each stands for, and the setting
// whose limits its values have, if any. In offset mode the universe field holds the offset, which
// the node keeps in the same place.
struct TEditedField {
  TSFieldKind Kind;
  int Base;
  TPortEdit Edit;
  std::optional<TPortSetting> Limited;
};
// RefusalReason uses only the entries that have a Limited setting, while FieldEmphasis uses all
// six. Termination and Unicast have no entry here, so their edits never change a cell's emphasis.
constexpr TEditedField EditedFields[] = {
    {FK_ByteKind, KytPortField_Mode, TPortEdit::Mode, TPortSetting::Mode},
    {FK_ByteKind, KytPortField_Protocol, TPortEdit::Protocol, TPortSetting::Protocol},
    {FK_Word, KytPortField_Subnet, TPortEdit::Subnet, TPortSetting::Subnet},
    {FK_Word, KytPortField_Universe, TPortEdit::Universe, TPortSetting::Universe},
    {FK_Word, KytPortField_Size, TPortEdit::Size, TPortSetting::Size},
    {FK_Bool, KytPortField_OffsetMode, TPortEdit::OffsetMode, std::nullopt},
};

}  // namespace

// ---------------- TCustomKytBox ----------------

TCustomKytBox::TCustomKytBox(KytModel model, std::string shortMac) : model_(model), shortMac_(std::move(shortMac)) {
  // The model fixes the port count before TKytBox's constructor sizes its ports from it.
  portCount_ = kyt::PortCount(model);
  SetServiceOff(true);
  // The model-MAC text serves as the name until the node reports one of its own.
  SetName(DefinitionText());
  SetTimeout(NodeAliveTimeoutSeconds);
  SetActivityFlags(1);  // an alive node signals every tick
}

// Null when the owner is not a TKytBoxes; every notification below is then skipped.
TKytBoxes* TCustomKytBox::Boxes() const { return dynamic_cast<TKytBoxes*>(Owner()); }

void TCustomKytBox::SetIp(platform::Ipv4Address ip) {
  if (ip == ip_) return;
  const platform::Ipv4Address old = ip_;
  ip_ = ip;
  // The collection is given the old address, while ip_ already holds the new one.
  if (TKytBoxes* boxes = Boxes()) boxes->NodeAddressChanged(*this, old);
  ReportDataChange();
}

void TCustomKytBox::ApplyIdentity(const std::string& name, platform::Ipv4Address ip, const MacAddress& mac) {
  const MacAddress oldMac = mac_;
  // The MAC is stored before SetIp, so the address notification already sees the new MAC.
  mac_ = mac;
  SetIp(ip);
  // shortMac_ must change before DefinitionText is used below, because the definition text is
  // built from it.
  shortMac_ = FormatShortMac(mac);
  if (TKytBoxes* boxes = Boxes()) boxes->NodeMacChanged(*this, oldMac);
  SetName(DefinitionText());
  SetName(name);
  SetEnabled(true);
}

std::string TCustomKytBox::DefinitionText() const { return std::string(ModelName()) + "-" + shortMac_; }

std::string TCustomKytBox::StatusText() {
  // An expected reboot shows ahead of the alive state.
  if (rebooting_) return "Rebooting";
  return Alive() ? "Alive" : "Not Alive";
}

std::string TCustomKytBox::GetCaption() {
  return std::string(ModelName()) + " " + NameOrEmpty() + " (" + shortMac_ + " " + ip_.ToString() + ")";
}

int TCustomKytBox::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  int counter = 0;
  AddParamDef(list, 0, FK_Text, 0, "Name", KytNameColumnWidth);
  AddParamDefNext(list, counter, FK_Special, KytField_Mac, "Mac", 120);
  AddParamDefNext(list, counter, FK_Special, KytField_Ip, "Ip", 100);
  return counter + 1;
}

std::string TCustomKytBox::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t number) {
  if (kind == FK_Special && fieldId == KytField_Ip) return ip_.ToString();
  if (kind == FK_Special && fieldId == KytField_Mac) return FormatMac(mac_);
  return TDmxAdapter::GetFieldText(kind, fieldId, a, number);
}

void TCustomKytBox::SetOnline(bool on) {
  const bool wasAlive = Alive();
  TDmxAdapter::SetOnline(on);
  // Events come only from a change of alive state, not from every SetOnline call.
  if (wasAlive == Alive()) return;
  ForgetLastReply();
  // Losing the node reports NotAlive, with the text "Rebooting" when a reboot was expected.
  if (!Alive()) return ReportEvent(TNodeEventKind::NotAlive, rebooting_ ? "Rebooting" : "");
  // The first time the node is heard it counts as Appeared, after an expected reboot as Rebooted,
  // and otherwise as Back.
  ReportEvent(!heard_ ? TNodeEventKind::Appeared : rebooting_ ? TNodeEventKind::Rebooted : TNodeEventKind::Back);
  heard_ = true;
  // The reboot is over once the node is alive again; the data change redraws the status.
  if (rebooting_) {
    rebooting_ = false;
    ReportDataChange();
  }
}

void TCustomKytBox::ReportEvent(TNodeEventKind kind, std::string text) const {
  // Events are reported only when the collection exists and asks for them.
  if (TKytBoxes* boxes = Boxes(); boxes && boxes->WantsNodeEvents()) boxes->ReportNodeEvent(*this, kind, std::move(text));
}

void TCustomKytBox::FieldChanged(TSFieldKind kind, std::int32_t fieldId, bool quiet) {
  // Any field change drops the collection's record of this node's last reply before the base class
  // handles it.
  ForgetLastReply();
  TDmxAdapter::FieldChanged(kind, fieldId, quiet);
}

void TCustomKytBox::ForgetLastReply() {
  if (TKytBoxes* boxes = Boxes()) boxes->ForgetLastReply(*this);
}

void TCustomKytBox::ReportStatusChange() {
  if (OnChange) OnChange(*this);
  MarkRealtimeDirty();
}

void TCustomKytBox::Send(const KytCommand& command) {
  // The command is encoded here and sent by the collection; without a collection it is dropped.
  if (TKytBoxes* boxes = Boxes()) boxes->SendCommandFor(*this, EncodeCommand(command));
}

bool TCustomKytBox::StoreNodeAddressing(platform::Ipv4Address nodeIp, platform::Ipv4Address mask, std::uint8_t dhcp) {
  // Answers false when all three values are unchanged, so that ApplyStatusReply sees no change.
  if (nodeIp == nodeIp_ && mask == mask_ && dhcp == dhcpMode_) return false;
  nodeIp_ = nodeIp;
  mask_ = mask;
  dhcpMode_ = dhcp;
  return true;
}

// ---------------- TKytBox ----------------

TKytBox::TKytBox(KytModel model, std::string shortMac) : TCustomKytBox(model, std::move(shortMac)) {
  PortCountChanged();
}

void TKytBox::PortCountChanged() {
  // Every port gets a zeroed record, and the forwarding memory is dropped, so the next ForwardDmx
  // sends again.
  ports_.assign(static_cast<std::size_t>(PortCount()), Port{});
  forwarded_.reset();
}

void TKytBox::SetRanges(ChannelRange port1, ChannelRange port2) {
  range1_ = port1;
  range2_ = port2;
}

std::uint8_t TKytBox::ReportedProtocol(int port) const {
  if (!HasPort(port)) return 0;
  const TKytPortRecord& r = ports_[port].Reported;
  // On firmware older than KytFirmwareReportsInProtocol, a DMX In port counts as using the pool
  // protocol whatever byte it reports.
  if (WithoutBit7(r.Mode) == pmDmxIn && Firmware() < KytFirmwareReportsInProtocol) return PoolProtocol;
  return WithoutBit7(r.Protocol);
}

bool TKytBox::PortIsDmx(int port) const {
  // Bit 7 of the mode byte is cleared before the mode is compared.
  const std::uint8_t mode = WithoutBit7(ports_[port].Reported.Mode);
  return mode == pmDmxOut || mode == pmDmxIn;
}

std::string TKytBox::StatusText() {
  if (Rebooting()) return "Rebooting";
  // Unsaved changes on the node show ahead of the alive state.
  if (SavePending()) return "Save Changes";
  return Alive() ? "Alive" : "Not Alive";
}

void TKytBox::SetOnline(bool on) {
  const bool wasAlive = Alive();
  TCustomKytBox::SetOnline(on);
  // After the node is lost, SendPortSettings and port-change events wait for the next reply.
  if (wasAlive && !Alive()) settingsReceived_ = false;  // settings are sent again only after a full reply
}

// ---- replies ----

void TKytBox::ApplyStatusReply(const KytStatusReply& reply) {
  // A reply that arrives while another is being applied is ignored completely. DepthGuard lowers
  // the depth again on every return, including the early return for Identity.
  if (replyDepth_ != 0) return;
  ++replyDepth_;
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{replyDepth_};

  // Identity replies change nothing on the box.
  if (reply.Content == KytStatusContent::Identity) return;
  if (TKytBoxes* boxes = Boxes()) boxes->SetEnabled(true);

  bool changed = false;
  for (int p = 0; p < PortCount(); ++p) {
    // Records the reply does not carry read as zero, as the bytes past a short datagram do.
    const TKytPortRecord record = p < static_cast<int>(reply.Ports.size()) ? reply.Ports[p] : TKytPortRecord{};
    // Only a record that differs counts as a change and is reported port by port.
    if (!(ports_[p].Reported == record)) {
      changed = true;
      const TKytPortRecord before = ports_[p].Reported;
      ports_[p].Reported = record;
      ReportPortChanges(p, before);
    }
    // Desired is overwritten on every reply, so a wish that was never sent, or was not taken,
    // gives way to what the node says.
    ports_[p].Desired = record;
    // Pending edits that the new record satisfies are reported as confirmed, and that counts as a
    // change.
    if (pending_ && SettleEdits(p)) changed = true;
  }
  SetFirmware(reply.Firmware);

  // Only full replies carry addressing, the LED and web-admin switches, the save state, the
  // diagnostic and the name.
  if (reply.Content == KytStatusContent::Full) {
    const bool switchesChanged = leds_ != reply.LedState || webAdminDisabled_ != reply.WebAdminDisabled;
    // StoreNodeAddressing runs first, so the addressing is stored even when the switches alone
    // would already decide the result.
    if (StoreNodeAddressing(reply.NodeIp, reply.Mask, reply.DhcpMode) || switchesChanged) {
      leds_ = reply.LedState;
      webAdminDisabled_ = reply.WebAdminDisabled;
      changed = true;
    }
    // Only two-port status messages report whether a save is pending.
    if (reply.Type == KytMessageType::TwoPortStatus && savePending_ != reply.SavePending) {
      savePending_ = reply.SavePending;
      ReportDataChange();
    }
    diagnostic_ = reply.Diagnostic;
    if (NameOrEmpty() != reply.Name) {
      SetName(reply.Name.ToString());
      // A name that arrives with the first reply after the node became alive is taken without a
      // Changed event.
      if (settingsReceived_) ReportEvent(TNodeEventKind::Changed, "Name " + NameOrEmpty());
      changed = true;
    }
  }

  // The edited_ flag forces a redraw even when the reply matches, so a refused or sent edit shows
  // the node's values again.
  if (changed || edited_) {
    ReportStatusChange();
    edited_ = false;
    ReportDataChange();
  }
  settingsReceived_ = true;
}

// ---- port edits ----

void TKytBox::MarkEdited() {
  edited_ = true;
  ForgetLastReply();
}

void TKytBox::ReportRefusal(int port, TPortEdit edit, std::int64_t value, const std::string& reason) {
  // The refusal text names the port and the edit with the value that was asked for, formatted for
  // the port's layout.
  ReportEvent(TNodeEventKind::Refused, OnPort(port, PortEditText(PortFrameLayout(*this, port), edit, value)) + ": " + reason);
}

// Refuse also marks the box edited and redraws it, so the cell returns to the reported value.
void TKytBox::Refuse(int port, TPortEdit edit, std::int64_t value, const std::string& reason) {
  ReportRefusal(port, edit, value, reason);
  MarkEdited();
  ReportStatusChange();
}

void TKytBox::Apply(int port, TPortEdit edit) {
  // On a box that is not enabled nothing is sent: every port's Desired record is copied into
  // Reported, and only the display changes.
  if (IsEnabled()) {
    // When SendPortSettings sends nothing, no pending edit is filed, but the box is still marked
    // edited.
    if (SendPortSettings()) {
      // The wanted value is taken in the form ReportedEditValue gives, so a later reply can be
      // compared with it.
      const std::int64_t wanted = ReportedEditValue(edit, ports_[port].Desired);
      if (!pending_) pending_ = std::make_unique<TPendingEdits>();
      std::string text = PortEditText(PortFrameLayout(*this, port), edit, wanted);
      ReportEvent(TNodeEventKind::Sent, OnPort(port, text));
      pending_->Sent({port, edit, wanted, std::move(text), NowDays()});
    }
  } else {
    for (Port& p : ports_) p.Reported = p.Desired;
    ReportDataChange();
  }
  MarkEdited();
}

bool TKytBox::SettleEdits(int port) {
  // Confirm returns the edits for this port that the reported record now satisfies.
  const std::vector<TPendingEdit> confirmed = pending_->Confirm(port, ports_[port].Reported);
  for (const TPendingEdit& edit : confirmed)
    ReportEvent(TNodeEventKind::Confirmed, OnPort(port, edit.Text));
  // The pending set is freed when it empties; FieldEmphasis and ExpireEdits treat null as nothing
  // pending.
  if (pending_->Empty()) pending_.reset();
  return !confirmed.empty();
}

void TKytBox::ReportPortChanges(int port, const TKytPortRecord& before) {
  TKytBoxes* boxes = Boxes();
  // Changes are reported only after settings have arrived once, and only to a collection that
  // wants events.
  if (!settingsReceived_ || !boxes || !boxes->WantsNodeEvents()) return;
  const TKytPortRecord& reported = ports_[port].Reported;
  const TPortFrameLayout layout = PortFrameLayout(*this, port);
  std::string changes;
  // The eight edits are compared one by one, and those that differ are joined with commas into one
  // event.
  for (const TPortEdit edit : {TPortEdit::Mode, TPortEdit::Protocol, TPortEdit::Subnet, TPortEdit::Universe,
                               TPortEdit::Size, TPortEdit::OffsetMode, TPortEdit::Termination, TPortEdit::Unicast}) {
    const std::int64_t value = ReportedEditValue(edit, reported);
    if (value != ReportedEditValue(edit, before))
      changes += (changes.empty() ? "" : ", ") + PortEditText(layout, edit, value);
  }
  if (!changes.empty()) ReportEvent(TNodeEventKind::Changed, OnPort(port, changes));
}

void TKytBox::ExpireEdits() {
  if (!pending_ || !pending_->AnyWaiting()) return;
  // The edit timeout is turned into days to match NowDays.
  const std::vector<TPendingEdit> expired = pending_->Expire(NowDays(), DaysFromMs(EditTimeoutMs));
  if (expired.empty()) return;
  for (const TPendingEdit& edit : expired)
    ReportEvent(TNodeEventKind::TimedOut, OnPort(edit.Port, edit.Text));
  // Cells repaint on the status change, frames on the data change.
  ReportStatusChange();
  ReportDataChange();
}

void TKytBox::Dispatch(TObjectMessage& message) {
  TCustomKytBox::Dispatch(message);
  // Owner ticks drive the expiry of pending edits.
  if (message.Msg == vmOwnerTick) ExpireEdits();
}

void TKytBox::SwitchOffsetMode(TKytPortRecord& record, bool on) {
  // Nothing happens when the record is already in the requested mode.
  if ((record.OffsetMode != 0) == on) return;
  // A universe becomes an offset of universe × 512: universe 3 becomes 1536. Switching back shifts
  // right by 9, so 1536 gives 3 and 1000 gives 1.
  record.Universe = on ? static_cast<std::uint16_t>(record.Universe * 512) : static_cast<std::uint16_t>(record.Universe >> 9);
  record.OffsetMode = on ? 1 : 0;
}

void TKytBox::SetPortMode(int port, std::uint8_t mode) {
  if (!HasPort(port) || ports_[port].Desired.Mode == mode) return;
  // Leaving DMX Out first turns offset mode off, which turns the offset back into a universe.
  if (mode != pmDmxOut) SwitchOffsetMode(ports_[port].Desired, false);
  ports_[port].Desired.Mode = mode;
  Apply(port, TPortEdit::Mode);
}

void TKytBox::SetPortProtocol(int port, std::uint8_t protocol) {
  if (!HasPort(port)) return;
  // Limits are judged against the reported mode, protocol and offset mode, not against the desired
  // ones.
  if (const std::string reason = PortRefusal(TPortSetting::Protocol, port, protocol); !reason.empty())
    return Refuse(port, TPortEdit::Protocol, protocol, reason);
  TKytPortRecord& desired = ports_[port].Desired;
  const std::uint16_t highest = HighestUniverse(protocol, desired.OffsetMode != 0);
  // A reported universe above the new protocol's highest is lowered to that highest universe.
  if (highest < ports_[port].Reported.Universe) desired.Universe = highest;
  desired.Protocol = protocol;
  Apply(port, TPortEdit::Protocol);
}

void TKytBox::SetPortSubnet(int port, std::uint16_t subnet) {
  if (!HasPort(port)) return;
  if (const std::string reason = PortRefusal(TPortSetting::Subnet, port, subnet); !reason.empty())
    return Refuse(port, TPortEdit::Subnet, subnet, reason);
  ports_[port].Desired.Subnet = static_cast<std::uint8_t>(subnet);
  Apply(port, TPortEdit::Subnet);
}

void TKytBox::SetPortUniverse(int port, std::uint16_t universe) {
  if (!HasPort(port)) return;
  if (const std::string reason = PortRefusal(TPortSetting::Universe, port, universe); !reason.empty())
    return Refuse(port, TPortEdit::Universe, universe, reason);
  ports_[port].Desired.Universe = universe;
  Apply(port, TPortEdit::Universe);
}

void TKytBox::SetPortSize(int port, std::uint16_t size) {
  if (!HasPort(port)) return;
  if (const std::string reason = PortRefusal(TPortSetting::Size, port, size); !reason.empty())
    return ReportRefusal(port, TPortEdit::Size, size, reason);
  ports_[port].Desired.Size = size;
  Apply(port, TPortEdit::Size);
}

void TKytBox::SetPortOffsetMode(int port, bool on) {
  // Nothing happens when the desired record already has the requested offset mode.
  if (!HasPort(port) || (ports_[port].Desired.OffsetMode != 0) == on) return;
  SwitchOffsetMode(ports_[port].Desired, on);
  Apply(port, TPortEdit::OffsetMode);
}

void TKytBox::SetPortTermination(int port, bool on) {
  if (!HasPort(port)) return;
  ports_[port].Desired.Termination = on ? 1 : 0;
  Apply(port, TPortEdit::Termination);
}

void TKytBox::SetPortUnicast(int port, bool on, platform::Ipv4Address address) {
  if (!HasPort(port)) return;
  const TKytPortRecord& reported = ports_[port].Reported;
  // The comparison is with the reported values, so asking for what the node already has sends
  // nothing.
  if ((reported.UnicastOn != 0) == on && reported.UnicastIp == address) return;
  ports_[port].Desired.UnicastOn = on ? 1 : 0;
  ports_[port].Desired.UnicastIp = address;
  Apply(port, TPortEdit::Unicast);
}

TPortLimitState TKytBox::ReportedLimitState(int port) const {
  const TKytPortRecord& reported = ports_[port].Reported;
  return {WithoutBit7(reported.Mode), ReportedProtocol(port), reported.OffsetMode != 0};
}

std::string TKytBox::PortRefusal(TPortSetting setting, int port, std::int64_t value) const {
  return PortSettingRefusal(setting, value, ReportedLimitState(port));
}

std::string TKytBox::RefusalReason(TSFieldKind kind, std::int32_t fieldId, std::int64_t value) const {
  for (const TEditedField& field : EditedFields) {
    const int p = PortOf(fieldId, field.Base);
    if (field.Limited && kind == field.Kind && HasPort(p)) return PortRefusal(*field.Limited, p, value);
  }
  return {};
}

// ---- commands ----

void TKytBox::SetNodeName(const std::string& text) {
  // The codec writes one Latin-1 byte a character and cuts the name at 31 characters (not bytes).
  std::string name(platform::TrimBlanks(text));
  ReportEvent(TNodeEventKind::Sent, "Name " + name);
  Send(KytSetNameCommand{Mac(), std::move(name)});
}

void TKytBox::IdentifyNode() {
  ReportEvent(TNodeEventKind::Sent, "Identify");
  Send(KytIdentifyCommand{Mac()});
}

void TKytBox::SetLeds(bool on) {
  ReportEvent(TNodeEventKind::Sent, on ? "LEDs on" : "LEDs off");
  Send(KytSetLedsCommand{Mac(), on});
}

void TKytBox::SetWebAdminDisabled(bool on) {
  ReportEvent(TNodeEventKind::Sent, on ? "Web admin off" : "Web admin on");
  Send(KytSetWebAdminCommand{Mac(), on});
}

void TKytBox::SetNodeIp(platform::Ipv4Address ip, platform::Ipv4Address mask, std::uint8_t dhcpMode) {
  ReportEvent(TNodeEventKind::Sent,
              "Address " + ip.ToString() + " mask " + mask.ToString() + " DHCP mode " + std::to_string(dhcpMode));
  Send(KytSetIpCommand{Mac(), ip, mask, dhcpMode});
  // While a reboot is already expected, the state is left as it is.
  if (Rebooting()) return;
  if (Alive()) {
    SetRebooting(true);
    SetOnline(false);  // the status reads "Rebooting" until the node answers again
  } else {
    // A node that is not alive only gets its display refreshed.
    ReportDataChange();
  }
}

void TKytBox::OpenSetIpDialog() {
  // Needs both a collection and its dialogs; otherwise nothing opens.
  if (TNodeDialogs* dialogs = Boxes() ? Boxes()->NodeDialogs() : nullptr) dialogs->OpenSetIpDialog(*this);
}

bool TKytBox::SendPortSettings() {
  // Nothing is sent before the first reply since the node became alive, for a dummy box, or for a
  // box without ports.
  if (!settingsReceived_ || Dummy() || ports_.empty()) return false;
  const bool anyChanged =
      std::any_of(ports_.begin(), ports_.end(), [](const Port& p) { return !(p.Desired == p.Reported); });
  if (!anyChanged) return false;
  KytPortSettingsCommand command{Mac(), {}};
  // Every port's desired record is sent, the unchanged ones included.
  for (const Port& port : ports_) command.Ports.push_back(port.Desired);
  Send(command);
  return true;
}

// ---- DMX forwarding ----

void TKytBox::ForwardDmx(KytPoolSender& pool) {
  TDmxArea* out = OutArea();
  // Only predefined boxes that have an Out area forward.
  if (!Predefined() || !out) return;
  const double now = NowDays();
  // At most ForwardedPorts ports take part, since that is the size of the forwarding state.
  for (int p = 0; p < std::min(PortCount(), ForwardedPorts); ++p) {
    if (!out->BlockEnabled(p) || ReportedProtocol(p) != PoolProtocol) continue;
    const TDmxBlock* block = out->Block(p);
    const ChannelRange range = Range(p);
    // Slots are numbered from 1 to 512; First 0 is treated as 1, so start becomes 0.
    const int start = std::clamp<int>(range.First, 1, 512) - 1;
    // Range 10 to 20 gives start 9 and length 11. A Last below First gives a length of 0 or less,
    // and the port is skipped.
    const int length = std::clamp<int>(range.Last - range.First + 1, 0, 512 - start);
    if (length <= 0) continue;
    // Forwarding state is allocated the first time a port has something to send.
    if (!forwarded_) forwarded_ = std::make_unique<std::array<ForwardState, ForwardedPorts>>();
    ForwardState& forwarded = (*forwarded_)[static_cast<std::size_t>(p)];
    const auto data = std::span(block->Data()).subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    // The data is compared with the copy kept at the same offset from the last send.
    const bool same = std::equal(data.begin(), data.end(), forwarded.LastForwarded.begin() + start);
    // Unchanged data is sent again only once 4 s have passed since the last send.
    if (same && now - forwarded.LastForwardTime <= ForwardRepeatDays) continue;
    const TKytPortRecord& r = ports_[p].Reported;
    // The reported subnet serves as the pool group, and the start offset serves as the first slot.
    pool.SendUniverse(r.Subnet, r.Universe, start, *this, data);
    std::copy(data.begin(), data.end(), forwarded.LastForwarded.begin() + start);
    forwarded.LastForwardTime = now;
  }
}

// ---- fields ----

int TKytBox::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  int counter = 0;
  AddParamDef(list, 0, FK_Text, 0, "Name", KytNameColumnWidth, PO_NodeColumn);
  AddParamDefNext(list, counter, FK_Special, KytField_Mac, "Mac", 120);
  AddParamDefNext(list, counter, FK_Special, KytField_Ip, "Ip", 100, PO_NodeLive);
  AddParamDefNext(list, counter, FK_Special, KytField_Firmware, "Firmware", 60);
  AddParamDefNext(list, counter, FK_Special, KytField_Status, "Status", 100, PO_NodeLive);
  for (int p = 0; p < PortCount(); ++p) {
    const std::string prefix = std::to_string(p + 1) + ":";
    const std::uint8_t mode = WithoutBit7(ports_[p].Reported.Mode);
    // On ports that are not DMX, only the mode column can be edited.
    const std::uint32_t editable = PortIsDmx(p) ? PO_NodeColumn : 0;
    const std::uint8_t protocol = ReportedProtocol(p);
    const bool output = mode == pmDmxOut;
    AddParamDefNext(list, counter, FK_ByteKind, KytPortField_Mode + p, prefix + "Mode", 80, PO_NodeColumn);
    AddParamDefNext(list, counter, FK_ByteKind, KytPortField_Protocol + p, prefix + "Protocol", 100, editable);
    if (const std::string_view label = SubnetLabel(protocol, output); !label.empty()) {
      AddParamDefNext(list, counter, FK_Word, KytPortField_Subnet + p, prefix + std::string(label), 50, editable);
      // A "VC" subnet column shows its numbers one-based.
      if (label == "VC") list[counter].OneBased = 1;
    }
    bool offsetColumns = false;
    // The offset switch appears only for the AvabIpx protocol on DMX Out. With offset mode
    // reported, the Offset and Size columns take the universe column's place.
    if (protocol == AvabIpxProtocol && mode == pmDmxOut) {
      AddParamDefNext(list, counter, FK_Bool, KytPortField_OffsetMode + p, prefix + "O", 30, editable | PO_CheckImage);
      list[counter].Hint = "Offset Mode";
      if (ports_[p].Reported.OffsetMode) {
        offsetColumns = true;
        AddParamDefNext(list, counter, FK_Word, KytPortField_Universe + p, prefix + "Offset", 50, editable);
        list[counter].OneBased = 1;
        AddParamDefNext(list, counter, FK_Word, KytPortField_Size + p, prefix + "Size", 50, editable);
      }
    }
    if (!offsetColumns) {
      AddParamDefNext(list, counter, FK_Word, KytPortField_Universe + p, prefix + "Universe", 50, editable);
      list[counter].OneBased = 1;
    }
  }
  // counter holds the index of the last definition, so the count is one more.
  return counter + 1;
}

std::string TKytBox::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t number) {
  if (kind == FK_Special) {
    if (fieldId == KytField_Firmware) return FirmwareText(Firmware());
    if (fieldId == KytField_Status) return StatusText();
  }
  if (kind == FK_Word) {
    for (const int base : {KytPortField_Subnet, KytPortField_Universe}) {
      const int p = PortOf(fieldId, base);
      if (p < 0) continue;
      // Subnet and universe cells stay blank for missing or non-DMX ports.
      if (!HasPort(p) || !PortIsDmx(p)) return {};
      return std::to_string(GetFieldInt(kind, fieldId));
    }
  }
  if (kind == FK_ByteKind) {
    if (const int p = PortOf(fieldId, KytPortField_Mode); p >= 0)
      return HasPort(p) ? std::string(ModeName(WithoutBit7(ports_[p].Reported.Mode))) : std::string();
    if (const int p = PortOf(fieldId, KytPortField_Protocol); p >= 0) {
      if (!HasPort(p) || !PortIsDmx(p)) return {};
      return std::string(ProtocolName(ReportedProtocol(p), WithoutBit7(ports_[p].Reported.Mode) == pmDmxOut));
    }
  }
  return TCustomKytBox::GetFieldText(kind, fieldId, a, number);
}

std::int64_t TKytBox::GetFieldInt(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t b) {
  if (kind == FK_Bool && fieldId == KytField_SavePending) return savePending_;
  if (kind == FK_Bool && fieldId == KytField_Leds) return leds_ != 0 ? 1 : 0;
  if (kind == FK_Bool) {
    if (const int p = PortOf(fieldId, KytPortField_OffsetMode); p >= 0)
      return HasPort(p) ? ports_[p].Reported.OffsetMode : 0;
  }
  if (kind == FK_Word) {
    if (const int p = PortOf(fieldId, KytPortField_Subnet); p >= 0) return HasPort(p) ? ports_[p].Reported.Subnet : 0;
    if (const int p = PortOf(fieldId, KytPortField_Universe); p >= 0)
      return HasPort(p) ? ports_[p].Reported.Universe : 0;
    if (const int p = PortOf(fieldId, KytPortField_Size); p >= 0) return HasPort(p) ? ports_[p].Reported.Size : 0;
  }
  if (kind == FK_ByteKind) {
    if (const int p = PortOf(fieldId, KytPortField_Mode); p >= 0)
      return HasPort(p) ? WithoutBit7(ports_[p].Reported.Mode) : 0;
    if (const int p = PortOf(fieldId, KytPortField_Protocol); p >= 0) return HasPort(p) ? ReportedProtocol(p) : 0;
  }
  return TCustomKytBox::GetFieldInt(kind, fieldId, a, b);
}

void TKytBox::BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                        std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth) {
  TCustomKytBox::BuildMenu(window, kind, context, target, fieldId, fieldKind, menu, depth);
  // Identify is offered only at the top level of a row menu.
  if (depth == 0 && kind == mkRow) AddCommand(window, menu, mcIdentify, "Identify");
}

void TKytBox::HandleMenuCommand(TVornMenuItem& item) {
  if (item.Command == mcIdentify) {
    // Goes through EditField as a command, which comes back into SetField and reaches
    // IdentifyNode.
    EditField(this, false, FK_Command, 0, 0, nullptr, KytField_Identify);
    return;
  }
  TCustomKytBox::HandleMenuCommand(item);
}

void TKytBox::SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) {
  // A null value is ignored for every kind except commands, which carry none.
  if (!value && kind != FK_Command) return;
  switch (kind) {
    case FK_Text:
      // Field 0 is the name.
      if (fieldId == 0) return SetNodeName(*static_cast<const std::string*>(value));
      break;
    case FK_Bool:
      if (fieldId == KytField_Leds) return SetLeds(ValueAs<std::uint8_t>(value) != 0);
      if (const int p = PortOf(fieldId, KytPortField_OffsetMode); p >= 0)
        return SetPortOffsetMode(p, ValueAs<std::uint8_t>(value) != 0);
      break;
    case FK_Word:
      if (const int p = PortOf(fieldId, KytPortField_Subnet); p >= 0)
        return SetPortSubnet(p, ValueAs<std::uint16_t>(value));
      if (const int p = PortOf(fieldId, KytPortField_Universe); p >= 0)
        return SetPortUniverse(p, ValueAs<std::uint16_t>(value));
      if (const int p = PortOf(fieldId, KytPortField_Size); p >= 0) return SetPortSize(p, ValueAs<std::uint16_t>(value));
      break;
    case FK_ByteKind:
      if (const int p = PortOf(fieldId, KytPortField_Mode); p >= 0) return SetPortMode(p, ValueAs<std::uint8_t>(value));
      if (const int p = PortOf(fieldId, KytPortField_Protocol); p >= 0)
        return SetPortProtocol(p, ValueAs<std::uint8_t>(value));
      break;
    case FK_Command:
      if (fieldId == KytField_Identify) return IdentifyNode();
      break;
    default:
      break;
  }
  // Fields not handled above go to the base class.
  TCustomKytBox::SetField(kind, fieldId, broadcast, value);
}

bool TKytBox::ValidateFieldChange(bool increment, TSFieldKind kind, const void* value, std::int32_t fieldId) {
  if (kind == FK_Special && fieldId == KytField_Ip) {
    // The Ip cell opens the address dialog instead of being edited in place; false leaves the
    // field unchanged.
    OpenSetIpDialog();
    return false;
  }
  if (kind == FK_Special && fieldId == KytField_Status) {
    // While a save is pending, the status cell resends the node's own address settings.
    if (SavePending()) SetNodeIp(NodeIp(), Mask(), DhcpMode());
    return false;
  }
  if (!increment && value && (kind == FK_Word || kind == FK_ByteKind)) {
    // The value is read as one byte or two, by field kind.
    const std::int64_t number = kind == FK_Word ? ValueAs<std::uint16_t>(value) : ValueAs<std::uint8_t>(value);
    // A value the reported port limits refuse is turned down before the base class sees it.
    if (!RefusalReason(kind, fieldId, number).empty()) return false;
  }
  return TCustomKytBox::ValidateFieldChange(increment, kind, value, fieldId);
}

TFieldEmphasis TKytBox::FieldEmphasis(TSFieldKind kind, std::int32_t fieldId) {
  TFieldEmphasis emphasis;
  // A pending save marks every cell as an alert and makes only the status cell bold.
  if (SavePending()) {
    emphasis.Bold = kind == FK_Special && fieldId == KytField_Status;
    emphasis.Alert = true;
  }
  if (!pending_) return emphasis;
  for (const TEditedField& field : EditedFields) {
    const int port = PortOf(fieldId, field.Base);
    if (kind != field.Kind || !HasPort(port)) continue;
    // An edit still waiting shows the cell as tentative; one that was not taken shows it as an
    // alert, each with a hint.
    if (const TPendingEdit* waiting = pending_->Waiting(port, field.Edit)) {
      emphasis.Tentative = true;
      emphasis.Hint = WaitingMessage(waiting->Text);
    } else if (const TPendingEdit* failed = pending_->Failed(port, field.Edit)) {
      emphasis.Alert = true;
      emphasis.Hint = NotTakenMessage(failed->Text);
    }
  }
  return emphasis;
}

TChoiceList TKytBox::GetFieldItems(TSFieldKind kind, std::int32_t fieldId) {
  if (kind != FK_ByteKind) return TCustomKytBox::GetFieldItems(kind, fieldId);
  std::vector<TKytChoice> choices;
  // The mode field offers every mode; the protocol field offers the protocols that fit the port's
  // direction.
  if (const int p = PortOf(fieldId, KytPortField_Mode); HasPort(p)) choices = ModeChoices();
  if (const int p = PortOf(fieldId, KytPortField_Protocol); HasPort(p))
    choices = ProtocolChoices(WithoutBit7(ports_[p].Reported.Mode) == pmDmxOut);
  TChoiceList items;
  for (const TKytChoice& choice : choices) items.push_back({choice.Text, choice.Value, nullptr});
  return items;
}

std::string TKytBox::FormatChoice(TSFieldKind kind, std::int32_t fieldId, std::int32_t value, std::int32_t index) {
  // Values outside 0 to 255 are left to the base class.
  if (kind == FK_ByteKind && value >= 0 && value < 256) {
    if (PortOf(fieldId, KytPortField_Mode) >= 0) return std::string(ModeName(static_cast<std::uint8_t>(value)));
    if (const int p = PortOf(fieldId, KytPortField_Protocol); HasPort(p))
      return std::string(ProtocolName(static_cast<std::uint8_t>(value), WithoutBit7(ports_[p].Reported.Mode) == pmDmxOut));
  }
  return TCustomKytBox::FormatChoice(kind, fieldId, value, index);
}

}  // namespace kyt
