/*
 * Decides whether a node matches the list's filter text. It trims the text and runs a
 * case-insensitive substring search over the node's name, MAC, IP, model name and firmware text.
 */
#include "kyt/node_filter.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "kyt/kyt_box.h"
#include "kyt/kyt_wire.h"
#include "kyt/mac_address.h"
#include "platform/text_reading.h"

namespace kyt {
namespace {

// The bytes go through unsigned char because std::tolower is undefined for negative values other
// than EOF. Folding is per byte, so multi-byte letters do not fold.
bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool ContainsFolded(std::string_view haystack, std::string_view needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), SameLetter) != haystack.end();
}

}  // namespace

bool NodeMatchesFilter(TCustomKytBox& node, std::string_view text) {
  const std::string_view needle = platform::TrimBlanks(text);
  if (needle.empty()) return true;
  // The search stops at the first field that contains the text.
  return ContainsFolded(node.GetName(), needle) || ContainsFolded(FormatMac(node.Mac()), needle) ||
         ContainsFolded(node.Ip().ToString(), needle) || ContainsFolded(node.ModelName(), needle) ||
         ContainsFolded(FirmwareText(node.Firmware()), needle);
}

}  // namespace kyt
