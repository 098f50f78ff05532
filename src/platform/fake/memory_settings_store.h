#pragma once
// A settings store that lives only in memory, for tests of the objects that read and write
// settings: the file store's INI document without the file. Save only counts, so a test can
// check that its object saved.
#include "platform/ini_document_store.h"

namespace kyt::platform {

class MemorySettingsStore final : public IniDocumentStore {
 public:
  void Save() override { ++saveCount_; }
  int SaveCount() const { return saveCount_; }

 private:
  int saveCount_ = 0;
};

}  // namespace kyt::platform
