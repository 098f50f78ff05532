/*
 * Implements a connection's presence, its two DMX areas, the menu entries that open block views,
 * its MIDI and time-code settings, and its streaming. Reception marks the connection online, and
 * every owner tick runs the time-out check, which can take it offline again. Link and field
 * settings all pass through ApplySetting, and the field values are found through FieldAddress. The
 * areas are kept outside the sub-object tree, so Iterate, BeforeDestruction, the destructor, Store
 * and Load handle them explicitly. Load reads In then Out, as Store writes them, and binds their
 * sources only after both are owned.
 */
#include "connections/connection.h"

#include <cmath>
#include <utility>

#include "dmx/dmx_area.h"
#include "model/announce.h"
#include "model/errors.h"
#include "model/object_stream.h"

namespace kyt {
namespace {

constexpr std::uint8_t MaxActivityLevel = 5;
constexpr std::uint8_t ActivityEveryTick = 0x01;  // ActivityFlags bit: announce activity while online
// Since LastReceived, the Receiving state outlives the last reception by this many seconds.
constexpr std::int64_t ReceivingHoldSeconds = 2;

// A null record yields no area. A record of another type throws while the Owned still holds it;
// otherwise ownership passes to the caller.
TDmxArea* ReadArea(TSReader& reader) {
  Owned<TSobject> record = reader.Get();
  if (record && !dynamic_cast<TDmxArea*>(record.get()))
    throw EStreamError("A connection's area record holds no DMX area");
  return static_cast<TDmxArea*>(record.release());
}

}  // namespace

TConnection::TConnection() = default;

TConnection::~TConnection() {
  // Connections freed through TSobject::Free have released their areas in BeforeDestruction.
  TSobject::Free(inArea_);
  TSobject::Free(outArea_);
}

// ---- presence ----

void TConnection::SetOnline(bool on) {
  if (on) {
    // LastSeen is refreshed on every call, even when already online, so repeated sightings keep
    // the time-out from expiring.
    lastSeen_ = NowDays();
    if (autoActivate_ && !active_) SetActive(true);
  } else if (online_ && active_) {
    SetActive(false);
    SetActive(true);
  }
  // No change means no report, but a repeated offline still clears receiving_, without
  // MarkRealtimeDirty.
  if (online_ == on) {
    if (!on) receiving_ = false;
    return;
  }
  online_ = on;
  if (!on) receiving_ = false;
  ReportOnlineChange();
}

void TConnection::ReportOnlineChange() {
  MarkRealtimeDirty();
  if (OnChange) OnChange(*this);
}

void TConnection::SetReceiving(bool on) {
  if (on) {
    // Going through SetOnline also refreshes LastSeen; LastReceived is refreshed even when already
    // receiving.
    SetOnline(true);
    lastReceived_ = NowDays();
  }
  if (receiving_ == on) return;
  receiving_ = on;
  MarkRealtimeDirty();
}

// One day is 86,400,000 ms. For 1,600 ms, the rounded result is 2 and the truncated result is 1.
std::int64_t TConnection::WholeSecondsSince(double then, double now, bool rounded) {
  // Through whole milliseconds, so that 2 s after a sighting never reads as 1.999... s.
  const auto ms = std::llround((now - then) * 86'400'000.0);
  return rounded ? (ms + 500) / 1000 : ms / 1000;
}

// With a time-out of 5 s, a rounded unseen time of 6 s takes the connection offline. Receiving is
// then cleared only while offline and unseen for at least 2 s. With no time-out, Online is never
// touched, and Receiving drops once 2 whole seconds pass without reception.
void TConnection::CheckTimeout() {
  const double now = NowDays();
  if (timeoutSeconds_ != 0) {
    const std::int64_t unseen = WholeSecondsSince(lastSeen_, now, true);
    if (unseen > timeoutSeconds_ && online_) SetOnline(false);
    if (unseen < ReceivingHoldSeconds || online_) return;
  } else if (WholeSecondsSince(lastReceived_, now, false) < ReceivingHoldSeconds) {
    return;
  }
  SetReceiving(false);
}

void TConnection::SetActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  // FieldChanged with an undefined kind reports a change of the whole object, and only when the
  // value really changed.
  FieldChanged(FK_Undefined, 0, false);
}

void TConnection::SetEnabled(bool on) {
  if (IsEnabled() == on) return;
  // The state lives in a status-word bit; unlike SetActive, a change also calls OnChange.
  SetStatusBits(ConnectionEnabled, on);
  FieldChanged(FK_Undefined, 0, false);
  if (OnChange) OnChange(*this);
}

// ---- activity and pictures ----

void TConnection::RaiseActivity() {
  // The level stays within 0..5.
  if (activityLevel_ < MaxActivityLevel) ++activityLevel_;
}

void TConnection::LowerActivity() {
  if (activityLevel_ > 0) --activityLevel_;
}

void TConnection::SetStateImage(std::uint8_t index) {
  if (stateImage_ == index) return;
  stateImage_ = index;
  MarkRealtimeDirty();
}

std::int32_t TConnection::GetImageIndex(std::int32_t a, std::int32_t b) {
  std::int32_t index = TVornnetObject::GetImageIndex(a, b);
  // The offline picture follows the online one; a type without a picture keeps none.
  if (index >= 0 && showOnlineInImage_ && !online_) ++index;
  return index;
}

std::int32_t TConnection::GetStateIndex() { return outArea_ ? outArea_->ActivityLevel() : -1; }

std::string TConnection::PeerAddressText() { return "**:**:**:**"; }

// Builds the entries without a window just to read their captions, so it follows the same rule as
// the real menu.
std::vector<std::string> TConnection::ContextMenuCaptions(int menuKind) {
  TVornMenuItems menu;
  AddAreaEntries(nullptr, menuKind, menu);
  std::vector<std::string> captions;
  for (const TVornMenuItem& item : menu) captions.push_back(item.Caption);
  return captions;
}

void TConnection::AddAreaEntries(TMenuWindow* window, int menuKind, TVornMenuItems& menu) {
  // Only row and area menus get the entries, Show Output before Show Input.
  if (menuKind != mkRow && menuKind != mkArea) return;
  if (inArea_) AddCommand(window, menu, mcShowOutput, "Show Output");
  if (outArea_) AddCommand(window, menu, mcShowInput, "Show Input");
}

void TConnection::BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                            std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth) {
  TVornnetObject::BuildMenu(window, kind, context, target, fieldId, fieldKind, menu, depth);
  // Only the top-level menu gets the area entries, not nested ones.
  if (depth == 0) AddAreaEntries(window, kind, menu);
}

void TConnection::HandleMenuCommand(TVornMenuItem& item) {
  // Show Output views the In area (what the connection sends), and Show Input views the Out area.
  // Other commands, and a show command whose area is missing, go to the base class.
  TDmxArea* area = item.Command == mcShowOutput ? inArea_ : item.Command == mcShowInput ? outArea_ : nullptr;
  if (!area) {
    TVornnetObject::HandleMenuCommand(item);
    return;
  }
  // Without a window or window factory, the command is consumed and nothing is shown.
  TWindowFactory* windows = item.Window ? item.Window->Windows : nullptr;
  for (std::int32_t i = 0; windows && i < area->BlockCount(); ++i) windows->ShowContent(*area->Block(i));
}

// ---- DMX areas ----

void TConnection::ReplaceArea(TDmxArea*& slot, TDmxArea* area) {
  // Passing the area already held must not free it. A null area just frees the old one, which is
  // freed only after the slot holds its successor.
  if (slot == area) return;
  TSobject::Free(std::exchange(slot, area));
  if (area) area->SetOwnerOutsideTree(this);
}

void TConnection::SetInArea(TDmxArea* area) { ReplaceArea(inArea_, area); }
void TConnection::SetOutArea(TDmxArea* area) { ReplaceArea(outArea_, area); }

TDmxArea& TConnection::EnsureArea(TDmxArea*& slot, std::uint8_t kind) {
  // An existing area is kept, and its block count is reset by SetCount.
  if (!slot) ReplaceArea(slot, Create<TDmxArea>(static_cast<TAreaKind>(kind)));
  return *slot;
}

void TConnection::CreateInArea(std::int32_t count, std::uint8_t sourceFilter) {
  TDmxArea& area = EnsureArea(inArea_, akIn);
  area.SetCount(count);
  area.SetSourceFilter(sourceFilter);
}

void TConnection::CreateOutArea(std::int32_t count, std::uint8_t noRelay) {
  TDmxArea& area = EnsureArea(outArea_, akOut);
  area.SetCount(count);
  area.SetNoRelay(noRelay);
}

void TConnection::CreateOutAreaWith(std::int32_t count, std::uint8_t noRelay, std::uint32_t value) {
  // With an Out area already present, nothing changes: not its count, NoRelay or value.
  if (outArea_) return;
  CreateOutArea(count, noRelay);
  outArea_->SetAreaValue(value);
}

// A block applies ExclusiveDirection itself when it is enabled, whichever way it is reached.
void TConnection::SetInBlockEnabled(std::int32_t index, bool on) {
  if (inArea_) inArea_->SetBlockEnabled(index, on);
}

void TConnection::SetOutBlockEnabled(std::int32_t index, bool on) {
  if (outArea_) outArea_->SetBlockEnabled(index, on);
}

// With a receiving block, a null source is refused, and a filter of 0 accepts any source. Without
// one, an In area is required, and its filter of 0 accepts any source. Otherwise a source is
// accepted when it is null or lacks BlockNoRelay.
bool TConnection::AcceptsSource(const TDmxBlock* source, const TDmxBlock* receiving) {
  if (receiving) {
    if (!source) return false;
    if (receiving->SourceFilter() == 0) return true;
  } else {
    if (!inArea_) return false;
    if (inArea_->SourceFilter() == 0) return true;
  }
  return !source || (source->StatusWord() & BlockNoRelay) == 0;
}

bool TConnection::UniverseRange(std::int32_t direction, std::int32_t value, std::int32_t& lowest,
                                std::int32_t& highest, std::int32_t& otherDirection) {
  lowest = 0;
  highest = 255;
  // The other direction flips bit 0, so 0 and 1 pair up, and 2 and 3. A value of 300 returns false
  // with the range 0..255.
  otherDirection = direction ^ 1;
  return value >= lowest && value <= highest;
}

std::int32_t TConnection::UniverseAddress(std::int32_t, std::int32_t universe) { return universe; }

// ---- MIDI and time code ----

// No class of this system provides ports to resolve a name against: the name is kept and the link
// stays empty.
void TConnection::SetMidiInName(const std::string& name) {
  if (name == midiInName_) return;
  midiInName_ = name;
  // A new name drops the link; the same name keeps it.
  midiInPort_ = nullptr;
}

void TConnection::SetMidiOutName(const std::string& name) {
  if (name == midiOutName_) return;
  midiOutName_ = name;
  midiOutPort_ = nullptr;
}

void TConnection::SetTcSourceName(const std::string& name) {
  if (name == tcSourceName_) return;
  tcSourceName_ = name;
  tcSource_ = nullptr;
}

void TConnection::SetLink(TVornObject*& link, std::string& name, TVornObject* object) {
  // A null object clears both the link and the name. A change is reported even when the object is
  // the same.
  link = object;
  name = object ? FullName(*object) : std::string();
  FieldChanged(FK_Undefined, 0, false);
}

void TConnection::ApplySetting(std::int32_t code, const TSettingValue& value) {
  // Object values apply only to the link codes, and other codes ignore them. Because objects are
  // handled here, std::get below always finds an int32.
  if (const auto* object = std::get_if<TVornObject*>(&value)) {
    switch (code) {
      case csMidiInPort: SetLink(midiInPort_, midiInName_, *object); break;
      case csMidiOutPort: SetLink(midiOutPort_, midiOutName_, *object); break;
      case csTcSource: SetLink(tcSource_, tcSourceName_, *object); break;
      default: break;
    }
    return;
  }
  const std::int32_t number = std::get<std::int32_t>(value);
  switch (code) {
    case csTimeCode: {
      // The value is cut to its low byte, so 300 becomes 44.
      const auto timeCode = static_cast<std::uint8_t>(number);
      SetField(FK_Byte, ConnField_TimeCode, false, &timeCode);
      break;
    }
    case csTimeAsHour:
    case csDenyRemoteAdmin: {
      // Any nonzero value is stored as 1.
      const std::uint8_t on = number != 0 ? 1 : 0;
      SetField(FK_Bool, code == csTimeAsHour ? ConnField_TimeAsHour : ConnField_DenyRemoteAdmin, false, &on);
      break;
    }
    default:
      break;
  }
}

// ---- configuration object ----

void* TConnection::FieldAddress(TSFieldKind kind, std::int32_t fieldId) {
  if (kind == FK_Byte && fieldId == ConnField_TimeCode) return &timeCode_;
  if (kind == FK_Bool && fieldId == ConnField_TimeAsHour) return &timeAsHour_;
  if (kind == FK_Bool && fieldId == ConnField_DenyRemoteAdmin) return &denyRemoteAdmin_;
  return TVornnetObject::FieldAddress(kind, fieldId);
}

TVornObject* TConnection::Iterate(const IterateAction& action, bool stopOnTrue, int mode) {
  // The tree is walked first, and a hit with stopOnTrue ends the walk there. An area owned by
  // another object is skipped.
  if (TVornObject* found = TVornnetObject::Iterate(action, stopOnTrue, mode); stopOnTrue && found) return found;
  auto ownArea = [this](TDmxArea* area) -> TVornObject* { return area && area->Owner() == this ? area : nullptr; };
  return IterateBeside({ownArea(inArea_), ownArea(outArea_)}, action, stopOnTrue, mode);
}

void TConnection::Dispatch(TObjectMessage& message) {
  TVornnetObject::Dispatch(message);
  // The base class handles the message first. The time-out check runs before the announcement, so
  // a connection that just timed out does not announce.
  if (message.Msg == vmOwnerTick) {
    CheckTimeout();
    if ((activityFlags_ & ActivityEveryTick) && online_) AnnounceSelf(vnConnectionActivity);
  } else if (message.Msg == vmSetOffline && message.WParam == vmSetOfflineCode) {
    SetOnline(false);
  }
}

std::int32_t TConnection::ShowWindow(std::int32_t query) {
  if (!window_) return 0;
  if (query == 0) window_->BringToFront();
  return 1;
}

void TConnection::BeforeDestruction() {
  // Members are not owned, so they are only forgotten. The extra object's sub-objects are cleared
  // before it is freed.
  members_.clear();
  if (TVornObject* extra = ExtraObject()) {
    extra->ClearSubObjects();
    TSobject::Free(extra);
  }
  // The In area goes first: its references to Out blocks are gone before any Out block is.
  TSobject::Free(std::exchange(inArea_, nullptr));
  TSobject::Free(std::exchange(outArea_, nullptr));
  TVornnetObject::BeforeDestruction();
}

// ---- streams ----

void TConnection::StoreFields(TSWriter& writer) {
  // The order is midi, time code, TimeAsHour, the three names, then DenyRemoteAdmin; LoadFields
  // reads the same order.
  TVornnetObject::StoreFields(writer);
  writer.WriteValue<std::uint8_t>(midi_ ? 1 : 0);
  writer.WriteValue<std::uint8_t>(timeCode_);
  writer.WriteValue<std::uint8_t>(timeAsHour_);
  writer.WriteStr(midiInName_);
  writer.WriteStr(midiOutName_);
  writer.WriteStr(tcSourceName_);
  writer.WriteValue<std::uint8_t>(denyRemoteAdmin_);
}

void TConnection::LoadFields(TSReader& reader) {
  TVornnetObject::LoadFields(reader);
  midi_ = reader.ReadValue<std::uint8_t>() != 0;
  timeCode_ = reader.ReadValue<std::uint8_t>();
  // Values are normalised to 0 or 1, the field storage's range.
  timeAsHour_ = reader.ReadValue<std::uint8_t>() != 0 ? 1 : 0;
  // The setters clear a link whose name changes.
  SetMidiInName(reader.ReadStr());
  SetMidiOutName(reader.ReadStr());
  SetTcSourceName(reader.ReadStr());
  denyRemoteAdmin_ = reader.ReadValue<std::uint8_t>() != 0 ? 1 : 0;
}

void TConnection::StoreRealtime(TSWriter& writer) {
  TVornnetObject::StoreRealtime(writer);
  writer.WriteValue<std::uint8_t>(receiving_ ? 1 : 0);
  writer.WriteValue<std::uint8_t>(online_ ? 1 : 0);
}

void TConnection::LoadRealtime(TSReader& reader) {
  TVornnetObject::LoadRealtime(reader);
  // The flags are set directly, without SetOnline, so OnChange is not called and LastSeen is
  // unchanged.
  receiving_ = reader.ReadValue<std::uint8_t>() != 0;
  online_ = reader.ReadValue<std::uint8_t>() != 0;
  MarkRealtimeDirty();
}

void TConnection::Store(TSWriter& writer) {
  TVornnetObject::Store(writer);
  // Missing areas are written as null, and ReadArea turns them back into no area.
  writer.Put(inArea_);
  writer.Put(outArea_);
}

void TConnection::Load(TSReader& reader) {
  TVornnetObject::Load(reader);
  // Replacing an area frees the one held before.
  SetInArea(ReadArea(reader));
  SetOutArea(ReadArea(reader));
  // Now that the areas know their connection, and so their device name, bind the sources they name.
  for (TDmxArea* area : {inArea_, outArea_})
    if (area) area->BindSources();
}

}  // namespace kyt
