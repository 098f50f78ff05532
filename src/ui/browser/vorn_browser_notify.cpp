// How the browser keeps its nodes in step with the object tree: the reactions to object
// notifications, and the coalesced repaint of cells whose objects changed.
#include <QMenu>

#include <unordered_set>

#include "model/log_sink.h"
#include "model/vorn_object.h"
#include "platform/timer.h"
#include "ui/browser/vorn_browser.h"

namespace kyt {
namespace {
// Compares pointers only: the node's object may already be freed, so it must not be asked anything.
bool IsStillSubOf(const TVornObject* owner, const std::unordered_set<const TVornObject*>& subs,
                  const TVornObject* object) {
  return owner && subs.contains(object);
}

// The object's place among its owner's sub-objects, or -1. New objects mostly come last, so the
// search starts at the end: listing thousands of new nodes one by one stays linear.
std::int32_t PlaceAmongSubs(const TVornObject& owner, const TVornObject* object) {
  const TSCollection* subs = owner.SubObjects();
  if (!subs) return -1;
  for (TSobject* const* item = subs->end(); item != subs->begin();)
    if (*--item == object) return static_cast<std::int32_t>(item - subs->begin());
  return -1;
}

std::unordered_set<const TVornObject*> SubsOf(const TVornObject* owner) {
  std::unordered_set<const TVornObject*> subs;
  if (owner && owner->SubObjects())
    for (TSobject* item : *owner->SubObjects()) subs.insert(static_cast<const TVornObject*>(item));
  return subs;
}
}  // namespace

void TVornBrowser::HandleNotification(const TListenerMessage& message) {
  if (destroying_ || message.Msg < vnFirstBroadcast || message.Msg > vnLastBroadcast) return;
  if (message.Msg == vnToBeDeleted) ForgetDropsOf(message.Obj);
  if (!rootObject_) return;  // nothing on show
  try {
    TVornObject* object = message.Obj;
    switch (message.Msg) {
      case vnInserted: Inserted(object); break;
      case vnSubDeleted: Removed(object); break;
      case vnDataChanged:
      case vnNameChanged:
      case vnStatusChanged:
      case vnDataInc: RepaintCells(object, 0, 0, true); break;
      case vnToBeDeleted:
        // The open context menu's entries point at objects; one of them may be the one going.
        if (popupMenu_ && popupMenu_->isVisible()) popupMenu_->close();
        Deleted(object);
        break;
      case vnSubsDirty: Rebuild(object); break;
      case vnExchanged: Exchanged(object, reinterpret_cast<TVornObject*>(message.Extra)); break;
      case vnStatusBits: RepaintCells(object, message.StatusBits(), message.DataBits(), false); break;
      case vnShowObject: Show(object); break;
      case vnBeginUpdate: tree_->BeginUpdate(); break;
      case vnEndUpdate: tree_->EndUpdate(); break;
      default: break;
    }
  } catch (...) {
    // A failing object leaves the tree as far as it got; the next notification carries on.
    ReportSwallowedException(TLogModule::Ui, "the browser's handling of a notification");
  }
}

void TVornBrowser::Inserted(TVornObject* object) {
  bool visible = true;
  std::uint8_t checkType = 0;
  if (!object || !PassesFilter(object, visible, checkType)) return;
  TVornObject* owner = object->Owner();
  TBrowserNode* ownerNode = NodeOf(owner);
  if (!ownerNode) {
    RepaintCells(owner, 0, 0, true);
    return;
  }
  if (ownerNode->Expanded) {
    if (tree_->ChildFor(ownerNode, object)) return;
    // The object's place among the nodes: never beyond the nodes there are; among sorted rows,
    // its sorted place.
    const std::int32_t index = std::min<std::int32_t>(PlaceAmongSubs(*owner, object),
                                                      static_cast<std::int32_t>(ownerNode->Children.size()));
    if (index < 0) return;
    const std::size_t place = SortedPlace(ownerNode, object).value_or(static_cast<std::size_t>(index));
    TBrowserNode* node = tree_->InsertChild(ownerNode, place, object);
    node->Visible = visible;
    node->CheckType = checkType;
    FillNode(node, object, false);
    return;
  }
  if (ownerNode == tree_->TopNode() || autoExpand_) {
    tree_->SetExpanded(ownerNode, true);
    return;
  }
  ++paintLock_;
  tree_->SetHasChildren(ownerNode, ShowsChildren(owner));
  columnCache_.SetFor(ownerNode->Index, owner, true);
  tree_->InvalidateNode(ownerNode);
  --paintLock_;
}

void TVornBrowser::RemoveNodeKeepingFocus(TBrowserNode* node) {
  TBrowserNode* neighbour = node->NextSibling();
  if (!neighbour) neighbour = node->PreviousSibling();
  if (!neighbour) neighbour = node->Parent;
  TBrowserNode* focused = tree_->FocusedNode();
  const bool focusInside = focused && (focused == node || node->IsAncestorOf(focused));
  columnCache_.Forget(node->Object);
  tree_->DeleteNode(node);
  if (focusInside) FocusOnly(neighbour);
}

void TVornBrowser::Removed(TVornObject* owner) {
  TBrowserNode* node = NodeOf(owner);
  if (!node) {
    RepaintCells(owner, 0, 0, true);
    return;
  }
  if (node->Children.empty() && node->HasChildren && !ShowsChildren(owner)) {
    ++paintLock_;
    tree_->SetHasChildren(node, false);
    --paintLock_;
    return;
  }
  auto subs = SubsOf(owner);
  for (const TVornObject* extra : ExtrasOf(owner)) subs.insert(extra);
  for (const auto& child : node->Children) {
    if (IsStillSubOf(owner, subs, child->Object)) continue;
    RemoveNodeKeepingFocus(child.get());  // one stale node per notification
    return;
  }
}

void TVornBrowser::Deleted(TVornObject* object) {
  CancelEditOf(object);  // nothing is written to an object on its way out
  if (object == siblingSort_.Owner) siblingSort_ = {};
  if (rootObject_ && (rootObject_ == object || TVornObject::IsInChain(rootObject_, object))) {
    SetRootObject(nullptr);
    return;
  }
  TBrowserNode* node = NodeOf(object);
  if (!node) {
    RepaintCells(object, 0, 0, true);
    columnCache_.Forget(object);
    return;
  }
  RemoveNodeKeepingFocus(node);
}

void TVornBrowser::Exchanged(TVornObject* oldObject, TVornObject* newObject) {
  CancelEditOf(oldObject);
  const auto& top = tree_->RootNode()->Children;
  TVornObject* first = top.empty() ? nullptr : top.front()->Object;
  if (first && (first == oldObject || TVornObject::IsInChain(first, oldObject))) {
    SetRootObject(first == oldObject ? newObject : nullptr);
    return;
  }
  TBrowserNode* node = NodeOf(oldObject);
  if (!node) return;
  if (node == tree_->RootNode()) {
    SetRootObject(newObject);
    return;
  }
  TBrowserNode* parent = node->Parent;
  const std::size_t position = node->Index;
  columnCache_.Forget(oldObject);
  tree_->DeleteNode(node);
  FillNode(tree_->InsertChild(parent, position, newObject), newObject, false);
}

void TVornBrowser::Rebuild(TVornObject* object) {
  TBrowserNode* node = NodeOf(object);
  if (!node) return;
  TVornObject* focused = FocusedObject();
  const bool wasExpanded = node->Expanded;
  const bool keepFocus = focused && (focused == object || focused->Owner() == object) && wasExpanded;
  const std::optional<int> oldTop = keepFocus ? tree_->RowTop(tree_->FocusedNode()) : std::nullopt;
  tree_->BeginUpdate();
  tree_->DeleteChildren(node);
  FillNode(node, object, true);
  if (keepFocus) {
    tree_->SetExpanded(node, true);
    ShowObject(focused);
    const std::optional<int> newTop = tree_->RowTop(FindNode(focused));
    if (oldTop && newTop) tree_->ScrollVertically(*newTop - *oldTop);  // the focused row stays where it was
  } else if (wasExpanded || object == rootObject_) {
    tree_->SetExpanded(node, true);
  }
  tree_->EndUpdate();
}

void TVornBrowser::Show(TVornObject* object) {
  TBrowserNode* node = FindNode(object);
  if (!node && object) {
    // Nodes are made on expansion: open the owners from the nearest one that has a node down.
    std::vector<TVornObject*> closed;
    TVornObject* owner = object->Owner();
    for (; owner && !NodeOf(owner); owner = owner->Owner()) closed.push_back(owner);
    if (!owner) return;  // not in the tree on show
    tree_->SetExpanded(NodeOf(owner), true);
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) tree_->SetExpanded(FindNode(*it), true);
    node = FindNode(object);
  }
  if (!node) return;
  for (TBrowserNode* n = node; n && n != tree_->RootNode(); n = n->Parent) {
    tree_->SetNodeVisible(n, true);
    if (n != node) tree_->SetExpanded(n, true);
  }
  FocusOnly(node);
  tree_->ScrollIntoView(node);
}

// ---- live refresh ----

void TVornBrowser::RepaintCells(const TVornObject* object, std::uint32_t statusBits, std::uint32_t dataBits,
                                bool every) {
  if (!object) return;
  ++paintLock_;
  if (visibleItems_.CollectRepaint(object, statusBits, dataBits, every, pendingRect_) && !timer1_->IsActive())
    timer1_->Start();
  --paintLock_;
}

void TVornBrowser::RepaintPendingCells() {
  if (destroying_) return;
  if (!pendingRect_.Empty())
    tree_->viewport()->update(QRect(pendingRect_.Left, pendingRect_.Top, pendingRect_.Right - pendingRect_.Left,
                                    pendingRect_.Bottom - pendingRect_.Top));
  pendingRect_ = {};
}

}  // namespace kyt
