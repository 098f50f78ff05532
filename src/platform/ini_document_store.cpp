#include "platform/ini_document_store.h"

// Only the byte-string flavour is used: no wide characters, no conversion library. Debian's
// header keeps the template bodies behind SI_IMPLEMENTATION (its shared library would need
// ICU); with the bodies compiled here the parser stays header-only, as upstream ships it.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <new>
#include <system_error>
#include <utility>

namespace kyt::platform {

// Section and key names compare without case (CSimpleIniA); bytes pass through unconverted.
struct IniDocumentStore::Document {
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

IniDocumentStore::IniDocumentStore() : document_(std::make_unique<Document>()) {
  document_->ini.SetSpaces(false);  // "Min1=1", as other readers of such files expect
}

IniDocumentStore::~IniDocumentStore() = default;

void IniDocumentStore::Parse(const std::string& text, const std::string& origin) {
  CheckIniResult(document_->ini.LoadData(text), "parsing " + origin);
}

std::string IniDocumentStore::Format(const std::string& destination) const {
  std::string text;
  CheckIniResult(document_->ini.Save(text, false), "formatting " + destination);
  return text;
}

std::optional<std::string> IniDocumentStore::FindValue(std::string_view section,
                                                       std::string_view key) const {
  const char* value =
      document_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void IniDocumentStore::StoreValue(std::string_view section, std::string_view key,
                                  std::string_view value) {
  CheckIniResult(document_->ini.SetValue(std::string(section).c_str(), std::string(key).c_str(),
                                         std::string(value).c_str()),
                 "storing " + std::string(key));
}

void IniDocumentStore::RemoveKey(std::string_view section, std::string_view key) {
  document_->ini.Delete(std::string(section).c_str(), std::string(key).c_str(), false);
}

void IniDocumentStore::RemoveSection(std::string_view section) {
  document_->ini.Delete(std::string(section).c_str(), nullptr);
}

bool IniDocumentStore::HasSection(std::string_view section) const {
  return document_->ini.SectionExists(std::string(section).c_str());
}

std::vector<std::string> IniDocumentStore::SectionNames() const {
  Names names;
  document_->ini.GetAllSections(names);
  return InFileOrder(std::move(names));
}

std::vector<std::string> IniDocumentStore::KeyNames(std::string_view section) const {
  Names names;
  document_->ini.GetAllKeys(std::string(section).c_str(), names);
  return InFileOrder(std::move(names));
}

}  // namespace kyt::platform
