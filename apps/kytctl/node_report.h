#pragma once
// How kytctl prints nodes: a table for people, JSON for scripts.
#include <string>
#include <vector>

namespace kyt {
class TCustomKytBox;
}

namespace kyt::ctl {

std::string NodesAsJson(const std::vector<TCustomKytBox*>& nodes);
std::string NodesAsTable(const std::vector<TCustomKytBox*>& nodes);

}  // namespace kyt::ctl
