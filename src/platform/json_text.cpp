#include "platform/json_text.h"

#include <cstdio>

namespace kyt::platform {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  // The byte is read as unsigned so that UTF-8 bytes above 0x7F are copied as they are rather than
  // escaped.
  for (const unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace kyt::platform
