#pragma once
// The file that keeps the Ethernet outputs (the wrappers with their protocols, targets, blocks and
// switches) in the user's settings folder, so that they come back at start.
#include <filesystem>
#include <string>

namespace kyt {

class TDmxEtherOutputs;

inline constexpr const char* OutputsFileName = "EthernetOutputs.ini";
inline constexpr const char* OutputsSection = "Ethernet Outputs";

std::filesystem::path OutputsFilePath();

// Replaces the outputs by those the file keeps. Answers why it could not be read; empty when it was
// read. found tells whether the file held outputs at all.
std::string LoadOutputsFile(TDmxEtherOutputs& outputs, const std::filesystem::path& path, bool& found);
// Writes the outputs; the previous file stays intact when that fails. Answers why it failed.
std::string SaveOutputsFile(TDmxEtherOutputs& outputs, const std::filesystem::path& path);

}  // namespace kyt
