#pragma once
// A registry that lives only in memory, for tests of the objects that load and save their
// settings there.
#include <map>
#include <string>

#include "platform/registry.h"

namespace kyt::platform {

class MemoryRegistry final : public Registry {
 public:
  void Sync() override {}

 private:
  std::optional<std::string> Value(const std::string& key, const std::string& name) const override;
  void SetValue(const std::string& key, const std::string& name,
                const std::string& value) override;
  void RemoveValue(const std::string& key, const std::string& name) override;
  void RemoveKey(const std::string& key) override;
  std::vector<std::string> SubKeyNamesOf(const std::string& key) const override;
  std::vector<std::string> ValueNamesOf(const std::string& key) const override;

  // Only keys that hold values are entries; the keys above them exist implicitly.
  std::map<std::string, std::map<std::string, std::string>> keys_;
};

}  // namespace kyt::platform
