/*
 * Implements a MIDI connection that tracks whether its device is open, the result of the last open
 * attempt, and a time code. Open and Close call the device hooks a subclass provides and announce
 * the change through FieldChanged. The caption then shows either the open state or the error text.
 * Received bytes go through AssembleBytes into the assembler, which passes each complete message
 * to HandleMessage; that method updates the time from quarter frames and forwards the message. The
 * time code is also written to and read from compact network state records. The open state is
 * saved to and restored from the registry.
 */
#include "midi/custom_midi_port.h"

#include "model/caption_column.h"
#include <algorithm>
#include <cstring>

#include "midi/midi_type_ids.h"
#include "notify/app_closing.h"
#include "platform/registry.h"

namespace kyt {
namespace {

constexpr const char* PortOpenValue = "Port Open";
// The record is a 4-byte unique id followed by the 4-byte time code.
constexpr std::size_t StateRecordSize = 8;  // unique id, time code record
constexpr std::size_t TimeCodeSize = 4;

}  // namespace

// The leading space is there because the text is appended to the port's name. A code without its
// own text shows its number, for example 5 gives " Err: 5".
std::string MidiOpenErrorText(std::int32_t openResult) {
  switch (openResult) {
    case 0: return {};
    case 2: return " Err: Bad Device ID";
    case 4: return " Err: Port already allocated";
    case 7: return " Err: Unable to allocate or lock memory";
    case 11: return " Err: Invalid Parameter";
    case MidiOpenRaised: return " Err: Not able to open port";
    default: return " Err: " + std::to_string(openResult);
  }
}

// The assembler calls HandleMessage once for each complete message it cuts from the byte stream.
tCustomMidiPort::tCustomMidiPort() : assembler_([this](std::span<const std::uint8_t> message) { HandleMessage(message); }) {}

tCustomMidiPort::~tCustomMidiPort() = default;

// When no closing flag is set, the program counts as not closing.
bool tCustomMidiPort::Closing() const { return platform_.Closing && platform_.Closing->IsSet(); }

void tCustomMidiPort::SetOpenState(std::int32_t state) {
  // The normalized state is stored even while the program is closing; only Online and the
  // configuration report are skipped then.
  openState_ = state > 0 ? 1 : 0;
  if (Closing()) return;
  const bool open = openState_ != 0;
  if (open == Online()) return;
  SetOnline(open);
  ConfigurationChanged();
}

void tCustomMidiPort::Open() {
  // Guards against re-entry: an Open reached while OpenDevice is running returns at once.
  if (opening_) return;
  opening_ = true;
  platform::MidiOpenError result = platform::MidiOpenError::None;
  // A port that is already open gets the result None, so openResult_ returns to 0 and any earlier
  // error text leaves the caption.
  if (!IsOpen()) result = OpenDevice();
  opening_ = false;
  openResult_ = static_cast<std::int32_t>(result);
  // The closed state and the announcement come before the throw, so the caption already shows the
  // error when the caller catches it.
  if (result == platform::MidiOpenError::Failed) SetOpenState(0);
  FieldChanged(FK_Undefined, 0, false);
  if (result == platform::MidiOpenError::Failed)
    throw EMidiOpenError("Error opening midiport " + GetName() + " Code " + std::to_string(openResult_));
}

void tCustomMidiPort::Close() {
  // Clearing the state first turns Online off. Resetting the assembler drops any partly received
  // message. Setting openResult_ to 0 clears the error text.
  SetOpenState(0);
  CloseDevice();
  assembler_.Reset();
  openResult_ = 0;
  FieldChanged(FK_Undefined, 0, false);
}

// ---- time code ----

void tCustomMidiPort::SetTimeMs(std::uint32_t ms) {
  // An unchanged time marks nothing unsent and does not call TimeChanged.
  if (ms == timeMs_) return;
  timeMs_ = ms;
  // Encoding keeps the record's current rate.
  timeCode_ = TimeCodeFromMs(ms, timeCode_.RateCode());
  timeDirty_ = true;
  RaiseActivity();
  TimeChanged();
}

void tCustomMidiPort::ApplySetting(std::int32_t code, const TSettingValue& value) {
  // The rate and hour option are captured before the base applies the setting, so a real change
  // can be detected afterwards.
  const std::uint8_t rate = TConnection::TimeCode();
  const bool hourOption = TimeAsHour();
  TConnection::ApplySetting(code, value);
  // Only an actual change marks the time unsent; a rate change also re-encodes the record at the
  // new rate.
  if (code == csTimeCode && TConnection::TimeCode() != rate) {
    timeCode_.SetRateCode(TConnection::TimeCode());
    timeDirty_ = true;
  } else if (code == csTimeAsHour && TimeAsHour() != hourOption) {
    timeDirty_ = true;
  }
}

// ---- output: a device port replaces these ----

void tCustomMidiPort::SendShort(std::uint32_t, std::int32_t) {}
// The base sends nothing and answers false.
bool tCustomMidiPort::SendLong(std::span<const std::uint8_t>) { return false; }
bool tCustomMidiPort::SendBytes(std::span<const std::uint8_t>) { return false; }

// ---- input ----

void tCustomMidiPort::HandleMessage(std::span<const std::uint8_t> message) {
  if (Closing() || message.empty()) return;
  // Messages are cut to InputBufferSize, 1024 bytes.
  message = message.first(std::min(message.size(), InputBufferSize));
  SetReceiving(true);
  // A quarter frame carries one piece of the time. The time counts as complete only when the last
  // piece (MtcPieces - 1) arrives.
  if (message[0] == MtcQuarterFrameStatus && message.size() >= 2 && message.size() <= 4) {
    if (ApplyQuarterFrame(timeCode_, message[1]) == MtcPieces - 1) {
      // The rate carried in the incoming time code is adopted as the connection's setting.
      if (timeCode_.RateCode() != TConnection::TimeCode()) SetTimeCode(timeCode_.RateCode());
      const std::uint32_t ms = MsFromTimeCode(timeCode_);
      // Unlike SetTimeMs, this neither marks the time unsent nor calls TimeChanged.
      if (ms != timeMs_) {
        timeMs_ = ms;
        RaiseActivity();
        // The time text is shown live.
        FieldChanged(FK_Undefined, 0, false);
      }
    }
  }
  // The handler receives every non-empty message, quarter frames included.
  if (OnMidiMessage) OnMidiMessage(message);
}

void tCustomMidiPort::AssembleBytes(std::span<const std::uint8_t> bytes) {
  // Bytes that arrive while the port is closed are dropped.
  if (IsOpen()) assembler_.Feed(bytes);
}

// ---- appearance ----

std::string tCustomMidiPort::GetCaption() {
  std::string caption = GetName();
  // An error result replaces the open text. For example, result 4 gives "<name> Err: Port already
  // allocated". openState_ is only ever 0 or 1, so the suffix is " Port Open 1".
  if (openResult_ == 0) {
    if (Online()) {
      caption += " Port Open ";
      if (openState_ > 0) caption += std::to_string(openState_);
    }
  } else {
    caption += MidiOpenErrorText(openResult_);
  }
  return caption;
}

std::int32_t tCustomMidiPort::GetStateIndex() {
  // Priority order: disabled (4), then receiving (3), then online (2), otherwise 1.
  if (!IsEnabled()) return 4;
  if (Receiving()) return 3;
  return Online() ? 2 : 1;
}

std::string tCustomMidiPort::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a,
                                          std::int32_t number) {
  // Only the time code text is answered here; every other field goes to the base.
  if (kind == FK_Text && fieldId == MidiField_TimeText) return TimeText();
  return TConnection::GetFieldText(kind, fieldId, a, number);
}

int tCustomMidiPort::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  int last = 0;
  AddCaptionColumn(list, *this);
  AddParamDefNext(list, last, FK_Text, MidiField_TimeText, "Time Code", 90);
  return last + 1;
}

void tCustomMidiPort::BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                                std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth) {
  TConnection::BuildMenu(window, kind, context, target, fieldId, fieldKind, menu, depth);
  // Open and Close are added only to the top-level row menu.
  if (depth != 0 || kind != mkRow) return;
  if (IsOpen())
    AddCommand(window, menu, mcCloseMidiPort, "Close");
  else
    AddCommand(window, menu, mcOpenMidiPort, "Open");
}

void tCustomMidiPort::HandleMenuCommand(TVornMenuItem& item) {
  if (item.Command == mcOpenMidiPort) {
    try {
      // The error is swallowed because Open has already stored the result and announced it.
      Open();
    } catch (const EMidiOpenError&) {
      // The caption tells the operator why.
    }
    return;
  }
  if (item.Command == mcCloseMidiPort) {
    Close();
    return;
  }
  TConnection::HandleMenuCommand(item);
}

// ---- compact state record ----

bool tCustomMidiPort::WriteNetworkState(std::span<std::uint8_t> buffer, std::size_t& position) {
  // Needs pending activity and more than StateRecordSize bytes remaining past position.
  if (ActivityLevel() == 0 || position > buffer.size() || buffer.size() - position <= StateRecordSize) return false;
  const std::uint32_t id = UniqueId();
  // The id is copied in host byte order.
  std::memcpy(buffer.data() + position, &id, sizeof id);
  const auto record = timeCode_.Bytes();
  std::copy(record.begin(), record.end(), buffer.begin() + static_cast<std::ptrdiff_t>(position + sizeof id));
  // Each record written lowers the activity, so records stop once it reaches zero.
  LowerActivity();
  position += StateRecordSize;
  return true;
}

std::size_t tCustomMidiPort::ReadNetworkState(std::span<const std::uint8_t> buffer, std::size_t position) {
  // Reads only the 4-byte time code at position and answers the bytes used, or 0 when too few
  // remain.
  if (position > buffer.size() || buffer.size() - position < TimeCodeSize) return 0;
  std::array<std::uint8_t, TimeCodeSize> record{};
  std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(position), TimeCodeSize, record.begin());
  timeCode_ = TMidiTimeCode::FromBytes(record);
  // The time is replaced without announcing it or marking it unsent.
  timeMs_ = MsFromTimeCode(timeCode_);
  return TimeCodeSize;
}

// ---- registry ----

void tCustomMidiPort::LoadSettings(platform::RegistryKey& key) {
  TConnection::LoadSettings(key);
  // A missing value leaves the port as it is. An EMidiOpenError thrown by Open is not caught here.
  const std::optional<bool> open = key.ReadBool(PortOpenValue);
  if (!open) return;
  if (*open)
    Open();
  else
    Close();
}

void tCustomMidiPort::SaveSettings(platform::RegistryKey& key) {
  TConnection::SaveSettings(key);
  // Saves the open state at the time of saving, which the next load restores.
  key.WriteBool(PortOpenValue, IsOpen());
}

void tCustomMidiPort::BeforeDestruction() {
  // Destroying an open port closes it first, quietly: nothing listens to an object on its way out.
  if (IsOpen()) {
    // Set directly rather than through SetOpenState, so Online and the configuration are left
    // untouched.
    openState_ = 0;
    CloseDevice();
  }
  TConnection::BeforeDestruction();
}

}  // namespace kyt
