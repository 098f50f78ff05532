/*
 * Reads and writes the Ethernet outputs as an INI file in the product's configuration folder,
 * under one top-level section, through a value-store adapter. Both calls turn any standard
 * exception into a message prefixed with the file path, and they return an empty string on
 * success.
 */
#include "ethernet_dmx/outputs_file.h"

#include <exception>

#include "connections/settings_store_values.h"
#include "ethernet_dmx/dmx_ether_outputs.h"
#include "platform/file_io.h"
#include "platform/host_info.h"
#include "platform/ini_file_store.h"

namespace kyt {

std::filesystem::path OutputsFilePath() { return platform::ProductConfigFolder() / OutputsFileName; }

std::string LoadOutputsFile(TDmxEtherOutputs& outputs, const std::filesystem::path& path, bool& found) {
  found = false;
  try {
    // Leftover temporary files for this path are cleared before reading.
    platform::RemoveStaleTemporaryFiles(path);
    platform::IniFileStore file(path);
    found = file.SectionExists(OutputsSection);
    // A file without the section is not an error: found stays false and the outputs are left as
    // they were.
    if (!found) return {};
    TSettingsStoreValues store(file);
    outputs.LoadFromStore(store, OutputsSection);
    return {};
  } catch (const std::exception& error) {
    return path.string() + ": " + error.what();
  }
}

std::string SaveOutputsFile(TDmxEtherOutputs& outputs, const std::filesystem::path& path) {
  try {
    platform::IniFileStore file(path);
    // Sections of wrappers or targets removed since the last save go with the rest.
    for (const std::string& section : file.Sections()) file.EraseSection(section);
    TSettingsStoreValues store(file);
    outputs.SaveToStore(store, OutputsSection);
    file.Save();
    return {};
  } catch (const std::exception& error) {
    return path.string() + ": " + error.what();
  }
}

}  // namespace kyt
