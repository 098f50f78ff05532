#pragma once
// The base of everything that connects the system to hardware or to the network: node collections
// and nodes, Ethernet DMX protocols, adapters, MIDI ports. A connection is online while its peer is
// seen, receiving while data arrives, owns up to two DMX areas (In: what it is given to send; Out:
// what it receives) and carries MIDI and time-code link settings and the remote-administration
// switch, which it streams, keeps in the registry and in a settings store.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "connections/connection_window.h"
#include "dmx/dmx_area_owner.h"
#include "network_object/vornnet_object.h"

namespace kyt {

class TDmxArea;
class TDmxBlock;

// Field ids of a connection.
inline constexpr int ConnField_TimeCode = 101;          // FK_Byte
inline constexpr int ConnField_TimeAsHour = 1101;       // FK_Bool
inline constexpr int ConnField_DenyRemoteAdmin = 1102;  // FK_Bool

// Codes of ApplySetting.
enum TConnectionSetting : std::int32_t {
  csMidiInPort = 301,
  csMidiOutPort = 302,
  csTcSource = 303,
  csTimeCode = 304,
  csTimeAsHour = 305,
  csDenyRemoteAdmin = 306,
};
// A setting's value: an object for the links, a number for the others.
using TSettingValue = std::variant<std::int32_t, TVornObject*>;

// Menu commands of a connection: views of its DMX areas, a content window per block ("Show Output"
// the blocks it puts out, "Show Input" those it receives).
inline constexpr std::uint16_t mcShowOutput = 20;
inline constexpr std::uint16_t mcShowInput = 21;

// The connection's enabled state (for an adapter: detected).
inline constexpr std::uint32_t ConnectionEnabled = BitSet(ST_1);

class TConnection : public TVornnetObject, public TDmxAreaOwner {
 public:
  using ChangeHandler = std::function<void(TConnection&)>;

  TConnection();
  ~TConnection() override;

  // ---- presence ----
  bool Online() const { return online_; }
  bool Receiving() const { return receiving_; }
  // Online: LastSeen := now, and AutoActivate makes the connection active. Offline: Receiving is
  // cleared, and an active connection is switched off and on again. A change of Online is reported
  // (MarkRealtimeDirty, OnChange).
  virtual void SetOnline(bool on);
  // Receiving: also online, LastReceived := now. A change is reported with MarkRealtimeDirty.
  void SetReceiving(bool on);
  double LastSeen() const { return lastSeen_; }
  // A sighting that someone else noted and hands over later (a collection that refreshes its
  // members in bulk): LastSeen moves forward to it; nothing else changes.
  void NoteSeenAt(double days) { lastSeen_ = std::max(lastSeen_, days); }
  double LastReceived() const { return lastReceived_; }
  // Seconds without being seen after which the connection goes offline; 0: never.
  std::uint16_t TimeoutSeconds() const { return timeoutSeconds_; }
  void SetTimeout(std::uint16_t seconds) { timeoutSeconds_ = seconds; }
  // The check run on every owner tick.
  void CheckTimeout();

  bool Active() const { return active_; }
  virtual void SetActive(bool on);
  bool AutoActivate() const { return autoActivate_; }
  void SetAutoActivate(bool on) { autoActivate_ = on; }

  bool IsEnabled() const { return (StatusWord() & ConnectionEnabled) != 0; }
  virtual void SetEnabled(bool on);
  // Called when Online or the enabled state changes.
  ChangeHandler OnChange;

  // ---- activity and pictures ----
  std::uint8_t ActivityLevel() const { return activityLevel_; }
  void RaiseActivity();
  void LowerActivity();
  std::uint8_t ActivityFlags() const { return activityFlags_; }
  // Bit 0: announce connection activity on every tick while online.
  void SetActivityFlags(std::uint8_t flags) { activityFlags_ = flags; }
  std::uint8_t StateImage() const { return stateImage_; }
  void SetStateImage(std::uint8_t index);
  bool ShowOnlineInImage() const { return showOnlineInImage_; }
  void SetShowOnlineInImage(bool on) { showOnlineInImage_ = on; }
  std::int32_t GetImageIndex(std::int32_t a, std::int32_t b) override;
  // -1 without an Out area, otherwise the Out area's activity level.
  std::int32_t GetStateIndex() override;
  // "**:**:**:**" unless a class shows a real address.
  virtual std::string PeerAddressText();
  // The context menu entries a connection adds for menu kinds 1 and 4 ("Show Output" with an In
  // area, "Show Input" with an Out area).
  std::vector<std::string> ContextMenuCaptions(int menuKind);
  void BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target, std::int32_t fieldId,
                 TSFieldKind fieldKind, TVornMenuItems& menu, int depth = 0) override;
  // "Show Output" and "Show Input" ask the menu's window to show the content of each block of the
  // In or the Out area.
  void HandleMenuCommand(TVornMenuItem& item) override;

  // ---- DMX areas ----
  TDmxArea* InArea() const { return inArea_; }
  TDmxArea* OutArea() const { return outArea_; }
  // Replaces the area (the old one is destroyed) and becomes its owner.
  void SetInArea(TDmxArea* area);
  void SetOutArea(TDmxArea* area);
  // Create the area if missing and give it count blocks; then set its option byte (the In area's
  // SourceFilter, the Out area's NoRelay).
  void CreateInArea(std::int32_t count, std::uint8_t sourceFilter);
  void CreateOutArea(std::int32_t count, std::uint8_t noRelay);
  // Creates the Out area only if there is none, keeping value with it.
  void CreateOutAreaWith(std::int32_t count, std::uint8_t noRelay, std::uint32_t value);
  void SetInBlockEnabled(std::int32_t index, bool on) override;
  void SetOutBlockEnabled(std::int32_t index, bool on) override;
  // When an Out block is enabled and this is not 0, the In block with the same index is disabled
  // first, and the other way round.
  std::uint8_t ExclusiveDirection() const override { return exclusiveDirection_; }
  void SetExclusiveDirection(std::uint8_t value) { exclusiveDirection_ = value; }
  // Whether data of the source block may feed this connection (or its receiving block).
  virtual bool AcceptsSource(const TDmxBlock* source, const TDmxBlock* receiving);
  // Sends one block of an area to a target address; the protocols implement it.
  virtual void SendBlock(TDmxArea& /*area*/, std::int32_t /*blockIndex*/, std::uint32_t /*targetAddress*/) {}

  // How the connection numbers universes: whether value is allowed in the direction, with the
  // lowest and highest allowed values and the other direction.
  virtual bool UniverseRange(std::int32_t direction, std::int32_t value, std::int32_t& lowest, std::int32_t& highest,
                             std::int32_t& otherDirection);
  // The flat slot address of a universe, and the base added to flat addresses.
  virtual std::int32_t UniverseAddress(std::int32_t direction, std::int32_t universe);
  virtual std::int32_t AddressBase() { return 0; }

  // ---- MIDI and time code ----
  bool Midi() const { return midi_; }
  void SetMidi(bool on) { midi_ = on; }
  std::uint8_t TimeCode() const { return timeCode_; }
  bool TimeAsHour() const { return timeAsHour_ != 0; }
  bool DenyRemoteAdmin() const { return denyRemoteAdmin_ != 0; }
  void SetTimeAsHour(bool on) { ApplySetting(csTimeAsHour, on ? 1 : 0); }
  void SetTimeCode(std::uint8_t value) { ApplySetting(csTimeCode, value); }
  void SetDenyRemoteAdmin(bool on) { ApplySetting(csDenyRemoteAdmin, on ? 1 : 0); }
  // The links stay empty until a class that provides ports resolves them; the names are kept.
  TVornObject* MidiInPort() const { return midiInPort_; }
  TVornObject* MidiOutPort() const { return midiOutPort_; }
  TVornObject* TcSource() const { return tcSource_; }
  void SetMidiInPort(TVornObject* port) { ApplySetting(csMidiInPort, port); }
  void SetMidiOutPort(TVornObject* port) { ApplySetting(csMidiOutPort, port); }
  void SetTcSourcePort(TVornObject* source) { ApplySetting(csTcSource, source); }
  const std::string& MidiInName() const { return midiInName_; }
  const std::string& MidiOutName() const { return midiOutName_; }
  const std::string& TcSourceName() const { return tcSourceName_; }
  void SetMidiInName(const std::string& name);
  void SetMidiOutName(const std::string& name);
  void SetTcSourceName(const std::string& name);
  virtual void ApplySetting(std::int32_t code, const TSettingValue& value);

  // Objects that belong to the connection without being owned by it.
  std::vector<TVornObject*>& Members() { return members_; }
  // A further object the connection owns beside its tree; none here. Destroying the connection
  // clears that object's sub-objects while the connection is still whole, then destroys it.
  virtual TVornObject* ExtraObject() { return nullptr; }

  // ---- windows and frames of the user interface ----
  TConnectionWindow* Window() const { return window_; }
  void SetWindow(TConnectionWindow* window) { window_ = window; }
  // With query not 0: 1 when the connection has a window, else 0. Otherwise brings the window
  // forward when there is one and answers 1, else 0.
  std::int32_t ShowWindow(std::int32_t query) override;
  // Whether the class offers a setup frame; the user interface creates it by the class's type id.
  virtual bool HasSetupFrame() { return false; }

  // ---- persistence ----
  void LoadSettings(platform::RegistryKey& key) override;
  void SaveSettings(platform::RegistryKey& key) override;
  // After "SClass" and "Name": "NumIn", "NumOut", and one section per block ("<section>\In<i>",
  // "<section>\Out<i>", i from 1).
  void SaveToStore(TValueStore& store, const std::string& section) override;
  void LoadFromStore(TValueStore& store, const std::string& section) override;

  // ---- configuration object ----
  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override;
  // Walks the connection's own tree, then its areas as if they were further sub-objects.
  TVornObject* Iterate(const IterateAction& action, bool stopOnTrue, int mode) override;
  // The owner's tick (0x844D): time-out check and activity notification. 0x8452 with 1002: offline.
  void Dispatch(TObjectMessage& message) override;
  void BeforeDestruction() override;

  void StoreFields(TSWriter& writer) override;
  void LoadFields(TSReader& reader) override;
  void StoreRealtime(TSWriter& writer) override;
  void LoadRealtime(TSReader& reader) override;
  void Store(TSWriter& writer) override;
  void Load(TSReader& reader) override;

 private:
  void AddAreaEntries(TMenuWindow* window, int menuKind, TVornMenuItems& menu);
  void ReplaceArea(TDmxArea*& slot, TDmxArea* area);
  TDmxArea& EnsureArea(TDmxArea*& slot, std::uint8_t kind);
  void SetLink(TVornObject*& link, std::string& name, TVornObject* object);
  void ReportOnlineChange();
  static std::int64_t WholeSecondsSince(double then, double now, bool rounded);

  bool online_ = false;
  bool receiving_ = false;
  std::uint8_t denyRemoteAdmin_ = 0;  // field storage: 0 or 1
  bool autoActivate_ = false;
  bool active_ = false;
  double lastSeen_ = 0;
  std::uint16_t timeoutSeconds_ = 0;
  std::vector<TVornObject*> members_;
  TConnectionWindow* window_ = nullptr;  // not owned; the window clears it when it closes
  double lastReceived_ = 0;
  TDmxArea* inArea_ = nullptr;   // owned, kept beside the sub-object tree
  TDmxArea* outArea_ = nullptr;  // owned, kept beside the sub-object tree
  bool midi_ = false;
  TVornObject* midiOutPort_ = nullptr;
  TVornObject* midiInPort_ = nullptr;
  TVornObject* tcSource_ = nullptr;
  std::uint8_t timeAsHour_ = 0;  // field storage: 0 or 1
  std::uint8_t timeCode_ = 0;
  std::string midiInName_;
  std::string midiOutName_;
  std::string tcSourceName_;
  std::uint8_t activityLevel_ = 0;
  std::uint8_t activityFlags_ = 0;
  std::uint8_t stateImage_ = 0;
  bool showOnlineInImage_ = false;
  std::uint8_t exclusiveDirection_ = 0;
};

}  // namespace kyt
