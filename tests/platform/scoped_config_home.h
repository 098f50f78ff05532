#pragma once
// Points the user's settings folder ($XDG_CONFIG_HOME) at a fresh temporary folder for one
// test, and back when the test ends.
#include <stdlib.h>

#include <optional>
#include <string>

#include "scoped_temp_dir.h"

namespace kyt::platform::testing {

class ScopedConfigHome {
 public:
  ScopedConfigHome() {
    if (const char* previous = ::getenv(kVariable)) previous_ = previous;
    ::setenv(kVariable, folder_.Path().c_str(), 1);
  }
  ScopedConfigHome(const ScopedConfigHome&) = delete;
  ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;
  ~ScopedConfigHome() {
    if (previous_) {
      ::setenv(kVariable, previous_->c_str(), 1);
    } else {
      ::unsetenv(kVariable);
    }
  }

  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  static constexpr const char* kVariable = "XDG_CONFIG_HOME";

  ScopedTempDir folder_;
  std::optional<std::string> previous_;
};

}  // namespace kyt::platform::testing
