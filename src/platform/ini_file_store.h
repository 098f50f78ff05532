#pragma once
// The settings store kept in an INI text file ("VornBoxes.def" and the like). The whole file is
// read when the store is opened and written only by Save, which replaces it atomically:
// comments and the order of sections and keys survive a load and save.
#include <filesystem>
#include <memory>

#include "platform/settings_store.h"

namespace kyt::platform {

class IniFileStore final : public SettingsStore {
 public:
  // Reads the file; a missing file gives an empty store (Save creates it). Throws
  // std::system_error when the file exists but cannot be read, so that a later Save never
  // overwrites content that was not loaded.
  explicit IniFileStore(std::filesystem::path path);
  ~IniFileStore() override;

  const std::filesystem::path& Path() const { return path_; }

  // Writes the whole store to the file (ReplaceFileAtomically). Throws std::system_error
  // when it cannot; the file then keeps its previous content.
  void Save() override;

 private:
  struct Document;

  std::optional<std::string> FindValue(std::string_view section,
                                       std::string_view key) const override;
  void StoreValue(std::string_view section, std::string_view key,
                  std::string_view value) override;
  void RemoveKey(std::string_view section, std::string_view key) override;
  void RemoveSection(std::string_view section) override;
  bool HasSection(std::string_view section) const override;
  std::vector<std::string> SectionNames() const override;
  std::vector<std::string> KeyNames(std::string_view section) const override;

  std::filesystem::path path_;
  std::unique_ptr<Document> document_;  // keeps the parser's header out of this one
};

}  // namespace kyt::platform
