#pragma once
// One KYT node: its identity (model, MAC, address, name, firmware, IP configuration), and for a
// configured node its ports, switches, save state, channel ranges and the commands that change it.
// Edits never change what a live node shows: they are sent, and the node's next reply is shown.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "connections/dmx_adapter.h"
#include "kyt/kyt_model.h"
#include "kyt/kyt_wire.h"
#include "kyt/node_events.h"
#include "kyt/pending_edits.h"
#include "kyt/port_limits.h"

namespace kyt {

class TKytBoxes;

inline constexpr std::int32_t KytBoxTypeId = 603;

// Field ids of a node.
inline constexpr int KytField_Firmware = 1;     // FK_Special
inline constexpr int KytField_Ip = 2;           // FK_Special; running it opens the set-IP dialog
inline constexpr int KytField_Status = 3;       // FK_Special; running it resends a pending set-IP
inline constexpr int KytField_Mac = 4;          // FK_Special
inline constexpr int KytField_Leds = 1;         // FK_Bool
inline constexpr int KytField_SavePending = 3;  // FK_Bool
inline constexpr int KytField_Identify = 2;     // FK_Command
inline constexpr std::uint16_t mcIdentify = 30;  // menu command: runs the identify field
// Port fields: the port index is added to the base.
inline constexpr int KytPortField_Subnet = 10;      // FK_Word; FK_ByteKind: mode; FK_Bool: offset mode
inline constexpr int KytPortField_Universe = 20;    // FK_Word; FK_ByteKind: protocol
inline constexpr int KytPortField_Size = 30;        // FK_Word
inline constexpr int KytPortField_Mode = 10;
inline constexpr int KytPortField_Protocol = 20;
inline constexpr int KytPortField_OffsetMode = 10;

inline constexpr std::uint32_t KytFirmwareReportsInProtocol = 0x01000500;
inline constexpr int KytNameColumnWidth = 200;

// The identity of a node; alone it stands for a node that reports itself uninitialised.
class TCustomKytBox : public TDmxAdapter {
 public:
  TCustomKytBox() : TCustomKytBox(KytModel::Uninitialized, "00:00:00") {}
  TCustomKytBox(KytModel model, std::string shortMac);

  KytModel Model() const { return model_; }
  std::string_view ModelName() const { return kyt::ModelName(model_); }
  int PortCount() const { return portCount_; }

  // The address the node is reached at: the source of its datagrams, or the one entered.
  platform::Ipv4Address Ip() const { return ip_; }
  void SetIp(platform::Ipv4Address ip);
  const MacAddress& Mac() const { return mac_; }
  const std::string& ShortMac() const { return shortMac_; }
  std::uint32_t Firmware() const { return firmware_; }
  bool Predefined() const { return predefined_; }
  void SetPredefined(bool on) { predefined_ = on; }
  std::uint8_t DhcpMode() const { return dhcpMode_; }
  platform::Ipv4Address NodeIp() const { return nodeIp_; }
  platform::Ipv4Address Mask() const { return mask_; }
  bool Rebooting() const { return rebooting_; }
  bool Alive() const { return Online(); }

  // Takes the identity of a node heard on the wire; marks it detected.
  void ApplyIdentity(const std::string& name, platform::Ipv4Address ip, const MacAddress& mac);

  // "Rebooting", "Save Changes", "Alive" or "Not Alive", the first that applies.
  virtual std::string StatusText();
  // Model name, "-" and the short MAC text: how the definitions file names the node.
  std::string DefinitionText() const;

  std::string GetCaption() override;
  // Every node is configured in a setup frame of its own.
  bool HasSetupFrame() override { return true; }
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0,
                           std::int32_t number = 0) override;
  void SetOnline(bool on) override;
  void Start() override {}
  // Every announced change of the node also makes its collection forget the node's last reply.
  void FieldChanged(TSFieldKind kind, std::int32_t fieldId, bool quiet) override;

  // The node's status-change event: the change handler, and a repaint of views bound to it.
  void ReportStatusChange();
  // The node's data-changed notification.
  void ReportDataChange() { FieldChanged(FK_Undefined, 0, false); }

 protected:
  TKytBoxes* Boxes() const;
  // The one way a command leaves a node: encoded whole and sent through the owning collection, to
  // the node's address when it is predefined, otherwise to the node group.
  void Send(const KytCommand& command);
  void SetFirmware(std::uint32_t firmware) { firmware_ = firmware; }
  virtual void PortCountChanged() {}
  // Stores the node's own address, mask and DHCP mode; answers whether any changed.
  bool StoreNodeAddressing(platform::Ipv4Address nodeIp, platform::Ipv4Address mask, std::uint8_t dhcp);
  void SetRebooting(bool on) { rebooting_ = on; }
  // Tells the collection's event listener, when it has one.
  void ReportEvent(TNodeEventKind kind, std::string text = {}) const;
  // The node's state changed other than by applying a reply: its next reply is applied in full.
  void ForgetLastReply();

 private:
  KytModel model_;
  int portCount_ = 0;
  platform::Ipv4Address ip_;
  std::string shortMac_;
  std::uint32_t firmware_ = 0;
  MacAddress mac_{};
  bool predefined_ = false;
  std::uint8_t dhcpMode_ = 0;
  platform::Ipv4Address nodeIp_;
  platform::Ipv4Address mask_;
  bool rebooting_ = false;
  bool heard_ = false;  // alive at least once: coming alive again is a return, not a first sighting
};

// Sends DMX universes over the pool protocol; the forwarding step of predefined nodes uses it.
class KytPoolSender {
 public:
  virtual ~KytPoolSender() = default;
  virtual void SendUniverse(std::uint8_t group, std::uint16_t universe, int firstSlot, class TKytBox& target,
                            std::span<const std::uint8_t> slots) = 0;
};

// A configured node with ports.
class TKytBox : public TCustomKytBox {
 public:
  struct Port {
    TKytPortRecord Reported;  // what the node last said
    TKytPortRecord Desired;   // what the operator asked for
  };
  struct ChannelRange {
    std::uint16_t First = 1;
    std::uint16_t Last = 512;
  };

  TKytBox() : TKytBox(KytModel::Kyt2_10, "00:00:00") {}
  TKytBox(KytModel model, std::string shortMac);

  const std::vector<Port>& Ports() const { return ports_; }
  bool Dummy() const { return dummy_; }
  void SetDummy(bool on) { dummy_ = on; }
  bool SettingsReceived() const { return settingsReceived_; }
  bool Edited() const { return edited_; }
  std::uint8_t LedState() const { return leds_; }
  bool WebAdminDisabled() const { return webAdminDisabled_ != 0; }
  bool SavePending() const { return savePending_ != 0; }
  std::uint16_t Diagnostic() const { return diagnostic_; }
  ChannelRange Range(int port) const { return port == 0 ? range1_ : range2_; }
  void SetRanges(ChannelRange port1, ChannelRange port2);

  // The port's protocol as all protocol-dependent decisions read it: bit 7 cleared, and VornNet DMX
  // Pool for a DMX In port of firmware that does not report its input protocol.
  std::uint8_t ReportedProtocol(int port) const;

  // Applies one status reply (the collection has identified the node and marked it alive).
  void ApplyStatusReply(const KytStatusReply& reply);
  // Guards against applying a reply while another is being applied (notifications may pump events).
  int ReplyDepth() const { return replyDepth_; }

  // ---- edits of a port (index outside the node's ports: nothing) ----
  void SetPortMode(int port, std::uint8_t mode);
  void SetPortProtocol(int port, std::uint8_t protocol);
  // A subnet above the protocol's highest (every protocol's is at most 255) is refused, never cut.
  void SetPortSubnet(int port, std::uint16_t subnet);
  void SetPortUniverse(int port, std::uint16_t universe);
  void SetPortSize(int port, std::uint16_t size);
  void SetPortOffsetMode(int port, bool on);
  void SetPortTermination(int port, bool on);
  void SetPortUnicast(int port, bool on, platform::Ipv4Address address);
  // Why an edit of a port field would be refused, or empty when it would be accepted.
  std::string RefusalReason(TSFieldKind kind, std::int32_t fieldId, std::int64_t value) const;
  // What the limits of one of the node's ports depend on, as the node last reported it.
  TPortLimitState ReportedLimitState(int port) const;

  // ---- commands ----
  void SetNodeName(const std::string& text);
  void IdentifyNode();
  void SetLeds(bool on);
  void SetWebAdminDisabled(bool on);
  void SetNodeIp(platform::Ipv4Address ip, platform::Ipv4Address mask, std::uint8_t dhcpMode);
  // Lets the operator edit the node's address in the set-IP dialog, when there is a user interface.
  void OpenSetIpDialog();
  // Sends the desired records when a full reply was heard and they differ; answers whether it did.
  bool SendPortSettings();

  // ---- edits waiting for the node ----
  // How long a node has to show an edit in its replies before the edit counts as not taken.
  static constexpr std::int64_t EditTimeoutMs = kKytCommandTimeout.count();
  // The port edits sent and not yet shown, and those the node did not take; null while there are
  // none (a node keeps nothing for them then).
  const TPendingEdits* PendingEdits() const { return pending_.get(); }

  // The DMX forwarding step of a predefined node, run on the collection's network tick.
  void ForwardDmx(KytPoolSender& pool);

  std::string StatusText() override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0,
                           std::int32_t number = 0) override;
  std::int64_t GetFieldInt(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0, std::int32_t b = 0) override;
  void SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) override;
  // A node is edited in its setup frame; a browser on it shows the network pictures.
  TFrameClass PropertyFrameClass() override { return TFrameClass::Node; }
  void PrepareBrowser(TBrowserSetup& browser) override { browser.UseImages(TBrowserImages::Network); }
  void BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target, std::int32_t fieldId,
                 TSFieldKind fieldKind, TVornMenuItems& menu, int depth = 0) override;
  void HandleMenuCommand(TVornMenuItem& item) override;
  bool ValidateFieldChange(bool increment, TSFieldKind kind, const void* value, std::int32_t fieldId) override;
  TChoiceList GetFieldItems(TSFieldKind kind, std::int32_t fieldId) override;
  // A node holding settings it has not stored shows red, its status bold.
  TFieldEmphasis FieldEmphasis(TSFieldKind kind, std::int32_t fieldId) override;
  std::string FormatChoice(TSFieldKind kind, std::int32_t fieldId, std::int32_t value, std::int32_t index) override;
  void SetOnline(bool on) override;
  // The per-second tick marks the edits the node did not take in time.
  void Dispatch(TObjectMessage& message) override;

 protected:
  void PortCountChanged() override;

 private:
  bool HasPort(int port) const { return port >= 0 && port < static_cast<int>(ports_.size()); }
  bool PortIsDmx(int port) const;
  // Why the port's reported state refuses the value for the setting; empty when it takes it.
  std::string PortRefusal(TPortSetting setting, int port, std::int64_t value) const;
  // Reports the refusal, marks the node edited and reports a status change so views show the
  // unchanged value again.
  void Refuse(int port, TPortEdit edit, std::int64_t value, const std::string& reason);
  void ReportRefusal(int port, TPortEdit edit, std::int64_t value, const std::string& reason);
  // Marks the node edited: its next reply settles the edit, even one that repeats the last.
  void MarkEdited();
  // Sends the desired records to a detected node and keeps the edit waiting for its confirmation,
  // or shows the records at once on a node not heard yet.
  void Apply(int port, TPortEdit edit);
  // Settles the edits of the port its reported record shows; answers whether it confirmed any.
  bool SettleEdits(int port);
  // Reports how the port's reported settings differ from those it reported before.
  void ReportPortChanges(int port, const TKytPortRecord& before);
  void ExpireEdits();

  static void SwitchOffsetMode(TKytPortRecord& record, bool on);

  // What a predefined node last forwarded from ports 1 and 2: made on its first forward, so that the
  // thousands of nodes heard on the network carry none of it.
  struct ForwardState {
    std::array<std::uint8_t, 512> LastForwarded{};
    double LastForwardTime = 0;
  };
  static constexpr int ForwardedPorts = 2;

  std::vector<Port> ports_;
  std::unique_ptr<TPendingEdits> pending_;
  std::unique_ptr<std::array<ForwardState, ForwardedPorts>> forwarded_;
  std::uint16_t diagnostic_ = 0;
  bool settingsReceived_ = false;
  int replyDepth_ = 0;
  bool dummy_ = false;
  std::uint8_t leds_ = 0;
  bool edited_ = false;
  std::uint8_t webAdminDisabled_ = 0;
  std::uint8_t savePending_ = 0;
  ChannelRange range1_;
  ChannelRange range2_;
};

}  // namespace kyt
