#pragma once
// The definitions file of predefined nodes ("VornBoxes.def"), kept in the user's settings folder
// because a program's own folder is not writable on Linux. It is read at start-up so that nodes
// entered by address survive a restart.
#include <filesystem>
#include <string>

namespace kyt {

class TKytBoxes;

std::filesystem::path DefinitionsFilePath();

// Adds the predefined nodes the file lists (by default the user's file). Answers why it could not be
// read; empty when it was read or does not exist yet.
std::string LoadDefinitionsFile(TKytBoxes& boxes);
std::string LoadDefinitionsFile(TKytBoxes& boxes, const std::filesystem::path& path);
// Writes the predefined nodes; the previous file stays intact when that fails. Answers why it failed.
std::string SaveDefinitionsFile(TKytBoxes& boxes);
std::string SaveDefinitionsFile(TKytBoxes& boxes, const std::filesystem::path& path);

}  // namespace kyt
