#pragma once
// Text as a JSON string, for kytctl's --json output.
#include <string>

namespace kyt::ctl {

// The text in double quotes, with quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& text);

}  // namespace kyt::ctl
