#pragma once
// A settings store that lives only in memory, for tests of the objects that read and write
// settings. Save only counts, so a test can check that its object saved.
#include <string>
#include <utility>
#include <vector>

#include "platform/settings_store.h"

namespace kyt::platform {

class MemorySettingsStore final : public SettingsStore {
 public:
  void Save() override { ++saveCount_; }
  int SaveCount() const { return saveCount_; }

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;  // key, value in write order
  };

  std::optional<std::string> FindValue(std::string_view section,
                                       std::string_view key) const override;
  void StoreValue(std::string_view section, std::string_view key,
                  std::string_view value) override;
  void RemoveKey(std::string_view section, std::string_view key) override;
  void RemoveSection(std::string_view section) override;
  bool HasSection(std::string_view section) const override;
  std::vector<std::string> SectionNames() const override;
  std::vector<std::string> KeyNames(std::string_view section) const override;

  const Section* Find(std::string_view section) const;
  Section* Find(std::string_view section);

  std::vector<Section> sections_;
  int saveCount_ = 0;
};

}  // namespace kyt::platform
