#pragma once
// Text as a JSON string, for the JSON documents the programs write.
#include <string>
#include <string_view>

namespace kyt::platform {

// The text in double quotes, with quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view text);

}  // namespace kyt::platform
