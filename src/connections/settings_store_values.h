/*
 * Adapts the platform's sectioned settings store to the TValueStore interface, so code that saves
 * through that interface writes to this store.
 */
#pragma once
// Lets configuration objects save and load their settings (SaveToStore / LoadFromStore) in the
// platform's sectioned settings store.
#include "model/value_store.h"
#include "platform/settings_store.h"

namespace kyt {

// Each method passes its arguments to the same operation of the wrapped store unchanged, so
// defaults, missing keys and failures behave exactly as the platform store handles them.
class TSettingsStoreValues final : public TValueStore {
 public:
  // The store must outlive the adapter.
  explicit TSettingsStoreValues(platform::SettingsStore& store) : store_(store) {}

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const override {
    // If the key is missing, the caller's default value is passed on, and the store decides
    // whether to return it.
    return store_.ReadString(section, key, defaultValue);
  }
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const override {
    return store_.ReadInteger(section, key, defaultValue);
  }
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const override {
    return store_.ReadBool(section, key, defaultValue);
  }
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override {
    store_.WriteString(section, key, value);
  }
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value) override {
    store_.WriteInteger(section, key, value);
  }
  void WriteBool(std::string_view section, std::string_view key, bool value) override {
    store_.WriteBool(section, key, value);
  }
  // Deleting a key is passed on as well. No section is removed here.
  void DeleteKey(std::string_view section, std::string_view key) override { store_.DeleteKey(section, key); }

 private:
  // The store is held by reference and is not owned. The reference member also removes the copy
  // assignment that the compiler would otherwise generate.
  platform::SettingsStore& store_;
};

}  // namespace kyt
