/*
 * SettingsStore's public methods check names and flatten values on write, and fall back to
 * defaults on read, through private hooks such as FindValue and StoreValue. A write throws
 * std::invalid_argument for a section or key name that would read back differently from the file
 * or change its structure. Names are checked only on writes. Reads never throw over bad text: a
 * value that is not an integer yields the default.
 */
#include "platform/settings_store.h"

#include <stdexcept>

#include "platform/integer_text.h"

namespace kyt::platform {
namespace {

constexpr std::string_view kBlanks = " \t";
// The explicit length 3 keeps the NUL character, which a plain literal would end at.
constexpr std::string_view kLineBreaks{"\r\n\0", 3};

bool HasOuterBlanks(std::string_view name) {
  // Calls front and back without a check, so it relies on UsableName having rejected empty names
  // first.
  return kBlanks.find(name.front()) != std::string_view::npos ||
         kBlanks.find(name.back()) != std::string_view::npos;
}

// False for names that would read back differently from the file, or change its structure.
bool UsableName(std::string_view name, std::string_view forbidden) {
  return !name.empty() && !HasOuterBlanks(name) &&
         name.find_first_of(kLineBreaks) == std::string_view::npos &&
         name.find_first_of(forbidden) == std::string_view::npos;
}

[[noreturn]] void ThrowUnusableName(const char* what, std::string_view name) {
  throw std::invalid_argument(std::string("settings store: unusable ") + what + " name \"" +
                              std::string(name) + "\"");
}

void CheckSectionName(std::string_view section) {
  if (!UsableName(section, "]")) ThrowUnusableName("section", section);
}

// A line starting with ";" or "#" is a comment, one starting with "[" a section header.
void CheckKeyName(std::string_view key) {
  if (!UsableName(key, "=") || key.front() == ';' || key.front() == '#' || key.front() == '[') {
    ThrowUnusableName("key", key);
  }
}

// Turns each line break into a space and trims outer blanks, so "  a\r\nb " becomes "a  b". An
// all-blank value becomes empty.
std::string OneLineValue(std::string_view value) {
  std::string line(value);
  for (char& c : line) {
    if (kLineBreaks.find(c) != std::string_view::npos) c = ' ';
  }
  const auto first = line.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::string SettingsStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
  return FindValue(section, key).value_or(std::string(defaultValue));
}

std::int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view key,
                                        std::int32_t defaultValue) const {
  const auto text = FindValue(section, key);
  if (!text) return defaultValue;
  // A present value that is not an integer also gives the default; for example, "abc" with default
  // 5 reads as 5.
  return ParseInt32(*text).value_or(defaultValue);
}

bool SettingsStore::ReadBool(std::string_view section, std::string_view key,
                             bool defaultValue) const {
  // The default goes in as 1 or 0, and any non-zero result is true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsStore::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
  CheckSectionName(section);
  CheckKeyName(key);
  // Both names are checked before anything is stored, so an invalid name throws and leaves the
  // store unchanged.
  StoreValue(section, key, OneLineValue(value));
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view key,
                                 std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void SettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteInteger(section, key, value ? 1 : 0);
}

void SettingsStore::DeleteKey(std::string_view section, std::string_view key) {
  RemoveKey(section, key);
}

void SettingsStore::EraseSection(std::string_view section) { RemoveSection(section); }

bool SettingsStore::SectionExists(std::string_view section) const { return HasSection(section); }

bool SettingsStore::ValueExists(std::string_view section, std::string_view key) const {
  return FindValue(section, key).has_value();
}

std::vector<std::string> SettingsStore::Sections() const { return SectionNames(); }

std::vector<std::string> SettingsStore::Keys(std::string_view section) const {
  return KeyNames(section);
}

}  // namespace kyt::platform
