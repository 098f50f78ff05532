#include "kyt/definitions_file.h"

#include <exception>

#include "kyt/kyt_boxes.h"
#include "platform/file_io.h"
#include "platform/host_info.h"
#include "platform/ini_file_store.h"

namespace kyt {

namespace {

// Runs an action on the definitions store at a path, turning any failure into its text.
template <class Action>
std::string WithStore(const std::filesystem::path& path, Action&& action) {
  try {
    platform::IniFileStore store(path);
    action(store);
    return {};
  } catch (const std::exception& error) {
    return path.string() + ": " + error.what();
  }
}

// Runs an action on the path of the user's definitions file, or answers why there is none.
template <class Action>
std::string WithUserPath(Action&& action) {
  std::filesystem::path path;
  try {
    path = DefinitionsFilePath();
  } catch (const std::exception& error) {
    return error.what();
  }
  return action(path);
}

}  // namespace

std::filesystem::path DefinitionsFilePath() { return platform::ProductConfigFolder() / DefinitionsFileName; }

std::string LoadDefinitionsFile(TKytBoxes& boxes, const std::filesystem::path& path) {
  // Loading happens at start-up: the moment to clear away what saves killed earlier left behind.
  platform::RemoveStaleTemporaryFiles(path);
  return WithStore(path, [&](platform::IniFileStore& store) { boxes.LoadDefinitions(store); });
}

std::string SaveDefinitionsFile(TKytBoxes& boxes, const std::filesystem::path& path) {
  return WithStore(path, [&](platform::IniFileStore& store) { boxes.SaveDefinitions(store); });
}

std::string LoadDefinitionsFile(TKytBoxes& boxes) {
  return WithUserPath([&](const std::filesystem::path& path) { return LoadDefinitionsFile(boxes, path); });
}

std::string SaveDefinitionsFile(TKytBoxes& boxes) {
  return WithUserPath([&](const std::filesystem::path& path) { return SaveDefinitionsFile(boxes, path); });
}

}  // namespace kyt
