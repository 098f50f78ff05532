/*
 * Stores values in a map from each slash-separated key path to that key's name-value map. A key is
 * stored only while it holds values: removing its last value erases the entry. Subkeys and subtree
 * removal come from scanning stored paths below a key.
 */
#include "platform/fake/memory_registry.h"

#include <set>

namespace kyt::platform {
namespace {

// The part of a stored key path below the given key, or nothing if it is not below it.
std::optional<std::string_view> BelowKey(std::string_view path, const std::string& key) {
  // The empty key is the root, so every stored path lies below it.
  if (key.empty()) return path;
  // The slash check keeps "a/bc" from counting as below "a/b".
  if (path.size() <= key.size() || !path.starts_with(key) || path[key.size()] != '/') {
    return std::nullopt;
  }
  return path.substr(key.size() + 1);
}

}  // namespace

std::optional<std::string> MemoryRegistry::Value(const std::string& key,
                                                 const std::string& name) const {
  const auto values = keys_.find(key);
  if (values == keys_.end()) return std::nullopt;
  const auto value = values->second.find(name);
  if (value == values->second.end()) return std::nullopt;
  return value->second;
}

void MemoryRegistry::SetValue(const std::string& key, const std::string& name,
                              const std::string& value) {
  keys_[key][name] = value;
}

void MemoryRegistry::RemoveValue(const std::string& key, const std::string& name) {
  const auto values = keys_.find(key);
  if (values == keys_.end()) return;
  values->second.erase(name);
  if (values->second.empty()) keys_.erase(values);
}

void MemoryRegistry::RemoveKey(const std::string& key) {
  std::erase_if(keys_, [&](const auto& entry) {
    return entry.first == key || BelowKey(entry.first, key).has_value();
  });
}

std::vector<std::string> MemoryRegistry::SubKeyNamesOf(const std::string& key) const {
  std::set<std::string, std::less<>> names;
  for (const auto& entry : keys_) {
    if (const auto below = BelowKey(entry.first, key); below && !below->empty()) {
      // Only the first segment below the key names a subkey. Under "a", the paths "a/b", "a/b/c"
      // and "a/b/d" give "b" once, and the names come back sorted.
      names.emplace(below->substr(0, below->find('/')));
    }
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> MemoryRegistry::ValueNamesOf(const std::string& key) const {
  std::vector<std::string> names;
  if (const auto values = keys_.find(key); values != keys_.end()) {
    for (const auto& value : values->second) names.push_back(value.first);
  }
  return names;
}

}  // namespace kyt::platform
