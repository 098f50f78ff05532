/*
 * Loads the INI file once on construction and writes the whole document back on each Save.
 */
#include "platform/ini_file_store.h"

#include <utility>

#include "platform/file_io.h"

namespace kyt::platform {

IniFileStore::IniFileStore(std::filesystem::path path) : path_(std::move(path)) {
  const auto content = ReadFileIfExists(path_);
  // A missing file parses nothing, which leaves the store empty.
  if (content) Parse(*content, path_.string());
}

void IniFileStore::Save() { ReplaceFileAtomically(path_, Format(path_.string())); }

}  // namespace kyt::platform
