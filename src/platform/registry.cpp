/*
 * The non-virtual front of Registry and RegistryKey: it normalizes paths, checks value names and
 * forwards to private virtual storage hooks. A RegistryKey holds a registry pointer and a
 * normalized path. Its typed reads and writes all pass through ReadString and WriteString, so
 * integers and booleans are stored as decimal text.
 */
#include "platform/registry.h"

#include <algorithm>

#include "platform/integer_text.h"

namespace kyt::platform {
namespace {

constexpr std::string_view kSeparators = "/\\";

// Rejecting separators keeps a value name from reaching into a sub key; an empty name is rejected
// too.
std::string CheckedValueName(std::string_view name) {
  if (name.empty() || name.find_first_of(kSeparators) != std::string_view::npos) {
    throw std::invalid_argument("registry: unusable value name \"" + std::string(name) + "\"");
  }
  return std::string(name);
}

std::string JoinedPath(const std::string& key, std::string_view relativePath) {
  return Registry::NormalizedPath(key + "/" + std::string(relativePath));
}

}  // namespace

// Splits on either separator and drops empty pieces. Tracing "a\b//c/": it appends "a", then "/b",
// skips the empty piece between the slashes, appends "/c" and ends at the trailing slash, giving
// "a/b/c".
std::string Registry::NormalizedPath(std::string_view path) {
  std::string normalized;
  while (!path.empty()) {
    const auto end = std::min(path.find_first_of(kSeparators), path.size());
    if (end > 0) {
      if (!normalized.empty()) normalized += '/';
      normalized += path.substr(0, end);
    }
    // The min matters when no separator is left: end equals size, and end + 1 would go past the
    // end.
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return normalized;
}

RegistryKey Registry::Key(std::string_view path) {
  return RegistryKey(*this, NormalizedPath(path));
}

bool Registry::KeyExists(std::string_view path) const {
  const std::string key = NormalizedPath(path);
  // The root always exists. Any other key exists only while it holds values or sub keys.
  return key.empty() || !ValueNamesOf(key).empty() || !SubKeyNamesOf(key).empty();
}

void Registry::DeleteKey(std::string_view path) {
  const std::string key = NormalizedPath(path);
  if (key.empty()) throw std::invalid_argument("registry: the root key cannot be deleted");
  RemoveKey(key);
}

bool RegistryKey::Exists() const { return registry_->KeyExists(path_); }

RegistryKey RegistryKey::SubKey(std::string_view relativePath) const {
  return RegistryKey(*registry_, JoinedPath(path_, relativePath));
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
  return registry_->SubKeyNamesOf(path_);
}

std::vector<std::string> RegistryKey::ValueNames() const { return registry_->ValueNamesOf(path_); }

bool RegistryKey::ValueExists(std::string_view name) const {
  // Goes through ReadString, so a malformed name throws here as well instead of returning false.
  return ReadString(name).has_value();
}

std::optional<std::string> RegistryKey::ReadString(std::string_view name) const {
  return registry_->Value(path_, CheckedValueName(name));
}

std::optional<std::int32_t> RegistryKey::ReadInteger(std::string_view name) const {
  const auto text = ReadString(name);
  if (!text) return std::nullopt;
  const auto value = ParseInt32(*text);
  // A value that is present but is not an integer throws, rather than falling back as
  // SettingsStore does.
  if (!value) {
    throw RegistryError("registry: value \"" + std::string(name) + "\" of key \"" + path_ +
                        "\" is not an integer");
  }
  return value;
}

std::optional<bool> RegistryKey::ReadBool(std::string_view name) const {
  const auto value = ReadInteger(name);
  if (!value) return std::nullopt;
  // Any non-zero integer counts as true; for example, a stored "2" reads as true.
  return *value != 0;
}

void RegistryKey::WriteString(std::string_view name, std::string_view value) {
  registry_->SetValue(path_, CheckedValueName(name), std::string(value));
}

void RegistryKey::WriteInteger(std::string_view name, std::int32_t value) {
  WriteString(name, std::to_string(value));
}

void RegistryKey::WriteBool(std::string_view name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}

void RegistryKey::DeleteValue(std::string_view name) {
  registry_->RemoveValue(path_, CheckedValueName(name));
}

}  // namespace kyt::platform
