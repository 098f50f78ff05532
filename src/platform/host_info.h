#pragma once
// What the system needs to know about the machine and the user it runs for.
#include <filesystem>
#include <string>
#include <string_view>

namespace kyt::platform {

// Names the product's folder of user settings and its registry file.
inline constexpr std::string_view kProductSettingsName = "kyt2-setip";

// The machine's host name; empty if the system does not tell.
std::string ComputerName();

// The user's settings folder for this product ("$XDG_CONFIG_HOME/kyt2-setip", by default
// "~/.config/kyt2-setip"), created when missing. Throws std::filesystem::filesystem_error when
// it cannot be created.
std::filesystem::path ProductConfigFolder();

}  // namespace kyt::platform
