#include "platform/host_info.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace kyt::platform {
namespace {

// The value of an environment variable; empty when it is unset.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string ComputerName() {
  utsname host{};
  return uname(&host) == 0 ? host.nodename : "";
}

std::filesystem::path ProductConfigFolder() {
  // The XDG base directory rule: $XDG_CONFIG_HOME, else "~/.config" ("/.config" without a home).
  // The folder does not depend on a program's name, so the window, the command-line tool and the
  // tests share it.
  std::filesystem::path base = EnvironmentValue("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = EnvironmentValue("HOME");
    base = std::filesystem::path(home.empty() ? "/" : home) / ".config";
  }
  const std::filesystem::path folder = base / kProductSettingsName;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace kyt::platform
