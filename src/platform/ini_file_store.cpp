#include "platform/ini_file_store.h"

// Only the byte-string flavour is used: no wide characters, no conversion library. Debian's
// header keeps the template bodies behind SI_IMPLEMENTATION (its shared library would need
// ICU); with the bodies compiled here the parser stays header-only, as upstream ships it.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <new>
#include <system_error>

#include "platform/file_io.h"

namespace kyt::platform {

// Section and key names compare without case (CSimpleIniA); bytes pass through unconverted.
struct IniFileStore::Document {
  CSimpleIniA ini;
};

namespace {

using Names = CSimpleIniA::TNamesDepend;

std::vector<std::string> InFileOrder(Names names) {
  names.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::string> result;
  result.reserve(names.size());
  for (const auto& entry : names) result.emplace_back(entry.pItem);
  return result;
}

// Without conversion the parser fails only when out of memory.
void CheckIniResult(SI_Error result, const std::string& action) {
  if (result == SI_NOMEM) throw std::bad_alloc();
  if (result < 0) throw std::system_error(std::make_error_code(std::errc::io_error), action);
}

}  // namespace

IniFileStore::IniFileStore(std::filesystem::path path)
    : path_(std::move(path)), document_(std::make_unique<Document>()) {
  document_->ini.SetSpaces(false);  // "Min1=1", as other readers of such files expect
  const auto content = ReadFileIfExists(path_);
  if (content) CheckIniResult(document_->ini.LoadData(*content), "parsing " + path_.string());
}

IniFileStore::~IniFileStore() = default;

void IniFileStore::Save() {
  std::string text;
  CheckIniResult(document_->ini.Save(text, false), "formatting " + path_.string());
  ReplaceFileAtomically(path_, text);
}

std::optional<std::string> IniFileStore::FindValue(std::string_view section,
                                                   std::string_view key) const {
  const char* value =
      document_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void IniFileStore::StoreValue(std::string_view section, std::string_view key,
                              std::string_view value) {
  CheckIniResult(document_->ini.SetValue(std::string(section).c_str(), std::string(key).c_str(),
                                         std::string(value).c_str()),
                 "storing " + std::string(key));
}

void IniFileStore::RemoveKey(std::string_view section, std::string_view key) {
  document_->ini.Delete(std::string(section).c_str(), std::string(key).c_str(), false);
}

void IniFileStore::RemoveSection(std::string_view section) {
  document_->ini.Delete(std::string(section).c_str(), nullptr);
}

bool IniFileStore::HasSection(std::string_view section) const {
  return document_->ini.SectionExists(std::string(section).c_str());
}

std::vector<std::string> IniFileStore::SectionNames() const {
  Names names;
  document_->ini.GetAllSections(names);
  return InFileOrder(std::move(names));
}

std::vector<std::string> IniFileStore::KeyNames(std::string_view section) const {
  Names names;
  document_->ini.GetAllKeys(std::string(section).c_str(), names);
  return InFileOrder(std::move(names));
}

}  // namespace kyt::platform
