// Sorting rows by a column: the browser orders the focused row's siblings by their cells' texts,
// numbers compared as numbers, and keeps later rows of the same parent in that order. The objects'
// own order is left alone: only the view changes.
#include <algorithm>
#include <vector>

#include "model/vorn_object.h"
#include "ui/browser/cell_text.h"
#include "ui/browser/natural_order.h"
#include "ui/browser/vorn_browser.h"

namespace kyt {

void TVornBrowser::SortSiblingsOfFocused(int column, Qt::SortOrder order) {
  TBrowserNode* focused = tree_->FocusedNode();
  if (!focused || !focused->Parent || !focused->Object || !ColumnMode()) return;
  TColumndefs* set = ColumnSetOf(focused);
  const TColumnDef* def = set ? set->At(column) : nullptr;
  if (!def) return;
  // A column that shows another object's field says nothing about the siblings: nothing to sort by.
  if (def->FieldObject() && def->FieldObject() != focused->Object) return;
  siblingSort_ = {focused->Parent->Object, *def, column, order};
  siblingSort_.Key.Descriptor.Obj = nullptr;  // read from each row, not from the focused one
  KeepChildrenSorted(focused->Parent);
  if (tree_->FocusedNode()) tree_->ScrollIntoView(tree_->FocusedNode());
}

std::string TVornBrowser::SortKey(TVornObject* object) const {
  return object ? CellText(object, &siblingSort_.Key, siblingSort_.Column, columnCache_.BuildOptions()) : std::string();
}

bool TVornBrowser::SortsBefore(const std::string& a, const std::string& b) const {
  const int order = NaturalCompare(a, b);
  return siblingSort_.Order == Qt::AscendingOrder ? order < 0 : order > 0;
}

void TVornBrowser::KeepChildrenSorted(TBrowserNode* node) {
  if (!node || !siblingSort_.Owner || node->Object != siblingSort_.Owner || node->Children.empty()) return;
  // Each row's text is read once, not once per comparison; rows keep their old index until the sort
  // has ended, so it finds their text.
  std::vector<std::string> keys;
  keys.reserve(node->Children.size());
  for (const auto& child : node->Children) keys.push_back(SortKey(child->Object));
  tree_->SortChildren(node, [this, &keys](const TBrowserNode& a, const TBrowserNode& b) {
    return SortsBefore(keys[a.Index], keys[b.Index]);
  });
}

std::optional<std::size_t> TVornBrowser::SortedPlace(TBrowserNode* ownerNode, TVornObject* object) const {
  if (!ownerNode || !siblingSort_.Owner || ownerNode->Object != siblingSort_.Owner) return std::nullopt;
  const std::string key = SortKey(object);
  // After the rows that sort before it or alike, so rows of equal text keep their arrival order.
  const auto place = std::upper_bound(ownerNode->Children.begin(), ownerNode->Children.end(), key,
                                      [this](const std::string& k, const auto& child) {
                                        return SortsBefore(k, SortKey(child->Object));
                                      });
  return static_cast<std::size_t>(place - ownerNode->Children.begin());
}

}  // namespace kyt
