#pragma once
// One row of the browser tree: it stands for exactly one object and holds only a reference to it.
// Children are made when the node is expanded and freed when it collapses.
#include <cstdint>
#include <memory>
#include <vector>

namespace kyt {

class TVornObject;

struct TBrowserNode {
  TVornObject* Object = nullptr;
  TBrowserNode* Parent = nullptr;
  std::vector<std::unique_ptr<TBrowserNode>> Children;
  std::uint32_t Index = 0;   // position among its siblings
  bool Expanded = false;
  bool HasChildren = false;  // the expand mark: children may come on expansion
  bool Visible = true;       // set by the node filter
  std::uint8_t CheckType = 0;
  bool Selected = false;

  // Top-level nodes are at level 0; the invisible root is at -1.
  int Level() const {
    int level = -1;
    for (const TBrowserNode* n = Parent; n; n = n->Parent) ++level;
    return level;
  }
  bool IsAncestorOf(const TBrowserNode* node) const {
    for (const TBrowserNode* n = node ? node->Parent : nullptr; n; n = n->Parent)
      if (n == this) return true;
    return false;
  }
  TBrowserNode* NextSibling() const {
    if (!Parent || Index + 1 >= Parent->Children.size()) return nullptr;
    return Parent->Children[Index + 1].get();
  }
  TBrowserNode* PreviousSibling() const {
    if (!Parent || Index == 0) return nullptr;
    return Parent->Children[Index - 1].get();
  }
};

}  // namespace kyt
