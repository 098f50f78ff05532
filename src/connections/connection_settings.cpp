// A connection's persistent settings: its registry values and its sections in a settings store.
#include <algorithm>
#include <string_view>

#include "connections/connection.h"
#include "dmx/dmx_area.h"
#include "model/value_store.h"
#include "platform/registry.h"

namespace kyt {
namespace {

// A stored block count beyond any protocol's number of universes comes from a damaged file; it is cut
// here rather than allocating blocks without end.
constexpr std::int32_t MaxStoredBlocks = 1024;

std::string BlockSection(const std::string& section, std::string_view direction, std::int32_t number) {
  return section + "\\" + std::string(direction) + std::to_string(number);
}

std::int32_t StoredBlockCount(const TValueStore& store, const std::string& section, std::string_view key) {
  return std::clamp(store.ReadInteger(section, key, 0), 0, MaxStoredBlocks);
}

void SaveBlocks(TValueStore& store, const std::string& section, std::string_view direction, TDmxArea* area) {
  for (std::int32_t i = 0; area && i < area->BlockCount(); ++i)
    area->Block(i)->SaveBlockValues(store, BlockSection(section, direction, i + 1));
}

void LoadBlocks(TValueStore& store, const std::string& section, std::string_view direction, TDmxArea* area) {
  for (std::int32_t i = 0; area && i < area->BlockCount(); ++i)
    area->Block(i)->LoadBlockValues(store, BlockSection(section, direction, i + 1), i);
}

}  // namespace

void TConnection::LoadSettings(platform::RegistryKey& key) {
  if (const auto midi = key.ReadBool("Midi")) midi_ = *midi;
  if (const auto timeCode = key.ReadInteger("TimeCode"); timeCode && *timeCode >= 0 && *timeCode <= 255)
    timeCode_ = static_cast<std::uint8_t>(*timeCode);
  if (midi_) {
    if (const auto asHour = key.ReadBool("Time As Hour")) timeAsHour_ = *asHour ? 1 : 0;
    if (const auto name = key.ReadString("Midi In")) SetMidiInName(*name);
    if (const auto name = key.ReadString("Midi Out")) SetMidiOutName(*name);
    if (const auto name = key.ReadString("TC Source")) SetTcSourceName(*name);
  }
  if (const auto deny = key.ReadBool("Deny Remote Admin")) denyRemoteAdmin_ = *deny ? 1 : 0;
}

void TConnection::SaveSettings(platform::RegistryKey& key) {
  if (midi_) {
    key.WriteBool("Midi", true);
    key.WriteInteger("TimeCode", timeCode_);
    key.WriteBool("Time As Hour", TimeAsHour());
    key.WriteString("Midi In", midiInName_);
    key.WriteString("Midi Out", midiOutName_);
    key.WriteString("TC Source", tcSourceName_);
  } else {
    // A "Midi" left by an earlier save would switch MIDI back on at the next load.
    key.DeleteValue("Midi");
  }
  key.WriteBool("Deny Remote Admin", DenyRemoteAdmin());
}

void TConnection::SaveToStore(TValueStore& store, const std::string& section) {
  TVornnetObject::SaveToStore(store, section);
  store.WriteInteger(section, "NumIn", inArea_ ? inArea_->BlockCount() : 0);
  store.WriteInteger(section, "NumOut", outArea_ ? outArea_->BlockCount() : 0);
  SaveBlocks(store, section, "In", inArea_);
  SaveBlocks(store, section, "Out", outArea_);
}

void TConnection::LoadFromStore(TValueStore& store, const std::string& section) {
  TVornnetObject::LoadFromStore(store, section);
  // An area is created only for blocks; one that exists takes the stored count, even 0.
  const std::int32_t inCount = StoredBlockCount(store, section, "NumIn");
  const std::int32_t outCount = StoredBlockCount(store, section, "NumOut");
  if (inCount > 0 || inArea_) CreateInArea(inCount, 1);
  if (outCount > 0 || outArea_) CreateOutArea(outCount, 0);
  LoadBlocks(store, section, "In", inArea_);
  LoadBlocks(store, section, "Out", outArea_);
}

}  // namespace kyt
