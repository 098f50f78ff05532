#include "kyt/definitions_file.h"

#include <exception>

#include "kyt/kyt_boxes.h"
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

template <class Action>
std::string WithUserStore(Action&& action) {
  std::filesystem::path path;
  try {
    path = DefinitionsFilePath();
  } catch (const std::exception& error) {
    return error.what();
  }
  return WithStore(path, action);
}

}  // namespace

std::filesystem::path DefinitionsFilePath() { return platform::ProductConfigFolder() / DefinitionsFileName; }

std::string LoadDefinitionsFile(TKytBoxes& boxes, const std::filesystem::path& path) {
  return WithStore(path, [&](platform::IniFileStore& store) { boxes.LoadDefinitions(store); });
}

std::string SaveDefinitionsFile(TKytBoxes& boxes, const std::filesystem::path& path) {
  return WithStore(path, [&](platform::IniFileStore& store) { boxes.SaveDefinitions(store); });
}

std::string LoadDefinitionsFile(TKytBoxes& boxes) {
  return WithUserStore([&](platform::IniFileStore& store) { boxes.LoadDefinitions(store); });
}

std::string SaveDefinitionsFile(TKytBoxes& boxes) {
  return WithUserStore([&](platform::IniFileStore& store) { boxes.SaveDefinitions(store); });
}

}  // namespace kyt
