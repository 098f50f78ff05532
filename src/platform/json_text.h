#pragma once
// Text as a JSON string, for the JSON documents the programs write.
#include <string>

namespace kyt::platform {

// The text in double quotes, with quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& text);

}  // namespace kyt::platform
