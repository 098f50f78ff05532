#pragma once
// The settings store kept as an INI document in memory, with the parser's rules for names and
// order. The file-backed store adds reading and saving its file; the in-memory store for tests
// uses the document as it is, so both behave alike.
#include <memory>
#include <string>

#include "platform/settings_store.h"

namespace kyt::platform {

class IniDocumentStore : public SettingsStore {
 public:
  ~IniDocumentStore() override;

 protected:
  IniDocumentStore();

  // Adds the sections and keys of the INI text. Throws when the text cannot be parsed;
  // `origin` names it in the error.
  void Parse(const std::string& text, const std::string& origin);
  // The whole document as INI text ("Key=value"); `destination` names it in the error thrown
  // when that fails.
  std::string Format(const std::string& destination) const;

 private:
  struct Document;

  std::optional<std::string> FindValue(std::string_view section,
                                       std::string_view key) const final;
  void StoreValue(std::string_view section, std::string_view key,
                  std::string_view value) final;
  void RemoveKey(std::string_view section, std::string_view key) final;
  void RemoveSection(std::string_view section) final;
  bool HasSection(std::string_view section) const final;
  std::vector<std::string> SectionNames() const final;
  std::vector<std::string> KeyNames(std::string_view section) const final;

  std::unique_ptr<Document> document_;  // keeps the parser's header out of this one
};

}  // namespace kyt::platform
