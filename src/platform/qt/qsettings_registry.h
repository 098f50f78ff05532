#pragma once
// The registry kept in a QSettings INI file.
#include <filesystem>
#include <memory>

#include "platform/registry.h"

class QSettings;

namespace kyt::platform {

class QSettingsRegistry final : public Registry {
 public:
  // Reads the file, if there is one. Throws RegistryError when it exists but cannot be read
  // or parsed, so that a later write never replaces settings that were not loaded.
  explicit QSettingsRegistry(const std::filesystem::path& file);
  // Writes pending changes; a failure here goes unreported, so call Sync to learn of it.
  ~QSettingsRegistry() override;

  void Sync() override;

 private:
  std::optional<std::string> Value(const std::string& key, const std::string& name) const override;
  void SetValue(const std::string& key, const std::string& name,
                const std::string& value) override;
  void RemoveValue(const std::string& key, const std::string& name) override;
  void RemoveKey(const std::string& key) override;
  std::vector<std::string> SubKeyNamesOf(const std::string& key) const override;
  std::vector<std::string> ValueNamesOf(const std::string& key) const override;

  void CheckStatus(const char* action) const;

  std::unique_ptr<QSettings> settings_;
};

// The user's registry: "kyt2-setip.conf" in ProductConfigFolder().
std::unique_ptr<Registry> OpenUserRegistry();

}  // namespace kyt::platform
