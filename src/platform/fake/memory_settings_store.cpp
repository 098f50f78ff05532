/*
 * Keeps settings as a vector of sections, each a vector of key/value pairs, in the order they were
 * first stored. Every lookup goes through FindNamed with SameName, so names match regardless of
 * ASCII case while each keeps the spelling it was first stored with. FindValue, HasSection,
 * RemoveKey and KeyNames all start from Find, and StoreValue appends a missing section before it
 * sets or appends the key.
 */
#include "platform/fake/memory_settings_store.h"

#include <algorithm>

namespace kyt::platform {
namespace {

// Names compare as in an INI file: without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
  // std::ranges::equal also compares lengths, so "Min" never matches "Min1". Only A to Z are
  // folded; every other byte must match exactly.
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Finds the entry whose name (picked by the projection) is the given one.
template <typename Entries, typename Projection>
auto FindNamed(Entries& entries, std::string_view name, Projection projection) {
  return std::ranges::find_if(
      entries, [name](std::string_view candidate) { return SameName(candidate, name); },
      projection);
}

using KeyValue = std::pair<std::string, std::string>;

}  // namespace

const MemorySettingsStore::Section* MemorySettingsStore::Find(std::string_view section) const {
  const auto found = FindNamed(sections_, section, &Section::name);
  // The pointer goes into sections_, so an emplace_back in StoreValue or an erase in RemoveSection
  // can invalidate it.
  return found == sections_.end() ? nullptr : &*found;
}

MemorySettingsStore::Section* MemorySettingsStore::Find(std::string_view section) {
  const auto found = FindNamed(sections_, section, &Section::name);
  return found == sections_.end() ? nullptr : &*found;
}

std::optional<std::string> MemorySettingsStore::FindValue(std::string_view section,
                                                          std::string_view key) const {
  const Section* found = Find(section);
  if (found == nullptr) return std::nullopt;
  const auto value = FindNamed(found->values, key, &KeyValue::first);
  if (value == found->values.end()) return std::nullopt;
  return value->second;
}

void MemorySettingsStore::StoreValue(std::string_view section, std::string_view key,
                                     std::string_view value) {
  Section* target = Find(section);
  // A new section goes at the end and keeps the caller's spelling of its name.
  if (target == nullptr) target = &sections_.emplace_back(Section{std::string(section), {}});
  const auto existing = FindNamed(target->values, key, &KeyValue::first);
  if (existing != target->values.end()) {
    // Overwriting keeps the key's first spelling: storing "MIN1" after "Min1" changes only the
    // value.
    existing->second = value;
  } else {
    target->values.emplace_back(key, value);
  }
}

void MemorySettingsStore::RemoveKey(std::string_view section, std::string_view key) {
  if (Section* target = Find(section)) {
    // A missing section is not created. Every key that matches is erased.
    std::erase_if(target->values, [&](const auto& value) { return SameName(value.first, key); });
  }
}

void MemorySettingsStore::RemoveSection(std::string_view section) {
  // Erases the section together with all its values. Nothing happens when no section matches.
  std::erase_if(sections_, [&](const Section& entry) { return SameName(entry.name, section); });
}

bool MemorySettingsStore::HasSection(std::string_view section) const {
  return Find(section) != nullptr;
}

std::vector<std::string> MemorySettingsStore::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::string> MemorySettingsStore::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  if (const Section* found = Find(section)) {
    for (const auto& value : found->values) names.push_back(value.first);
  }
  return names;
}

}  // namespace kyt::platform
