#pragma once
// The filter of the node list: which nodes a typed text picks out.
#include <string_view>

namespace kyt {

class TCustomKytBox;

// Whether the node's name, MAC address, IP address, model name or firmware contains the text,
// without regard to case. Surrounding spaces are ignored; an empty text matches every node.
bool NodeMatchesFilter(TCustomKytBox& node, std::string_view text);

}  // namespace kyt
