/*
 * Loads the DasHard library with dlopen and wraps it in a driver that forwards every command
 * through one exported entry. LoadDasHardDriver tries each candidate path in turn and collects the
 * command entries exported by the first library that loads. It passes the handle and those entries
 * to the driver, which owns both until it is destroyed.
 */
#include "platform/dashard/dlopen_dashard_driver.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace kyt::platform {
namespace {

// The command entry as the library exports it (C calling convention).
using CommandEntry = std::int32_t (*)(std::int32_t command, std::int32_t parameter, void* buffer);

constexpr std::int32_t CloseCommand = 2;

class DlopenDasHardDriver final : public DasHardDriver {
 public:
  DlopenDasHardDriver(void* handle, std::vector<CommandEntry> entries)
      : handle_(handle), entries_(std::move(entries)) {}

  // Each entry found gets the close command with a zeroed four-byte buffer, and only then is the
  // library unloaded, since its function pointers are invalid after dlclose.
  ~DlopenDasHardDriver() override {
    for (CommandEntry entry : entries_) {
      std::uint32_t zero = 0;
      entry(CloseCommand, 0, &zero);
    }
    dlclose(handle_);
  }

  std::int32_t Command(std::int32_t command, std::int32_t parameter, std::span<std::uint8_t> buffer) override {
    std::lock_guard lock(mutex_);
    // Only the first entry is used, and entries keep the order of DasHardEntryNames, so this is
    // the newest generation the library exports.
    return entries_.front()(command, parameter, buffer.data());
  }

 private:
  void* const handle_;
  const std::vector<CommandEntry> entries_;  // newest generation first; never empty
  std::mutex mutex_;                         // the library is not known to be thread-safe
};

std::vector<std::string> Candidates(const std::string& configuredPath) {
  // A non-empty environment variable replaces every other candidate, and so does a non-empty
  // configured path; only without both are the default names tried.
  if (const char* fromEnvironment = std::getenv(DasHardLibraryVariable); fromEnvironment && *fromEnvironment)
    return {fromEnvironment};
  if (!configuredPath.empty()) return {configuredPath};
  return {std::begin(DasHardLibraryNames), std::end(DasHardLibraryNames)};
}

}  // namespace

DasHardLoadResult LoadDasHardDriver(const std::string& configuredPath) {
  DasHardLoadResult result;
  const std::vector<std::string> candidates = Candidates(configuredPath);
  bool anyOpened = false;
  for (const std::string& candidate : candidates) {
    result.Path = candidate;
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      // dlerror may answer null, hence the fallback text.
      result.Problem = why ? why : "cannot be loaded";
      continue;
    }
    anyOpened = true;
    std::vector<CommandEntry> entries;
    for (const char* name : DasHardEntryNames)
      if (void* symbol = dlsym(handle, name)) entries.push_back(reinterpret_cast<CommandEntry>(symbol));
    if (entries.empty()) {
      dlclose(handle);
      result.Problem = candidate + ": no command entry";
      continue;
    }
    result.Driver = std::make_shared<DlopenDasHardDriver>(handle, std::move(entries));
    // An earlier candidate may have left a problem behind, so success clears it. Say libdashard.so
    // fails and libdashard.so.1 loads with only DasHardCommand: then Path is libdashard.so.1 and
    // Problem is empty.
    result.Problem.clear();
    return result;
  }
  // Without a library named by the user, not finding one is the usual case: say so plainly.
  if (candidates.size() > 1 && !anyOpened) result.Problem = "no driver library (libdashard.so) on the library path";
  // With the default names, a library that opened but had no entry keeps its "no command entry"
  // problem.
  return result;
}

}  // namespace kyt::platform
