#pragma once
// The settings store kept in an INI text file ("VornBoxes.def" and the like). The whole file is
// read when the store is opened and written only by Save, which replaces it atomically:
// comments and the order of sections and keys survive a load and save.
#include <filesystem>

#include "platform/ini_document_store.h"

namespace kyt::platform {

class IniFileStore final : public IniDocumentStore {
 public:
  // Reads the file; a missing file gives an empty store (Save creates it). Throws
  // std::system_error when the file exists but cannot be read, so that a later Save never
  // overwrites content that was not loaded.
  explicit IniFileStore(std::filesystem::path path);

  const std::filesystem::path& Path() const { return path_; }

  // Writes the whole store to the file (ReplaceFileAtomically). Throws std::system_error
  // when it cannot; the file then keeps its previous content.
  void Save() override;

 private:
  std::filesystem::path path_;
};

}  // namespace kyt::platform
