// The tree's context menu: the fixed entries plus what the clicked object and its ancestors offer;
// inserting a sibling and deleting the selected objects.
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <chrono>
#include <thread>

#include "model/drag_collection.h"
#include "model/vorn_object.h"
#include "ui/browser/menu_entries.h"
#include "ui/browser/vorn_browser.h"
#include "ui/dialogs/ui_messages.h"

namespace kyt {
namespace {

// More deletions than this are bracketed in one update of the owner, so views redraw once.
constexpr std::size_t BracketedDeleteCount = 10;
// While a show runs live, each deletion is followed by this pause so the running system keeps up.
constexpr std::chrono::milliseconds LiveDeletePause{2};

// An object without an owner is never deletable, and the owner has the final say on each of its
// sub-objects.
bool Deletable(TVornObject* object) { return object->Owner() && object->Owner()->CanDeleteSub(object); }

}  // namespace

void TVornBrowser::InstallMenuHooks() {
  menuWindow_.Confirm = [this](const std::string& question) {
    return UiMessages().AskYesNo(this, QString::fromStdString(question));
  };
  // Selected once the insertion has reached the tree through the notifications.
  menuWindow_.ShowNewObject = [this](TVornObject* object) {
    // QPointer drops the queued call when the browser is gone by the time the event loop runs it.
    QMetaObject::invokeMethod(this, [browser = QPointer(this), object] {
      if (browser) browser->ShowObject(object);
    }, Qt::QueuedConnection);
  };
}

void TVornBrowser::ContextMenuAt(TBrowserNode* node, bool fromKeyboard, const QPoint& globalPos) {
  // The menu pops up only when tree editing is allowed and preparation found an object and, for a
  // row, a cell.
  if (treeEditAllowed_ && PrepareContextMenu(node, fromKeyboard)) popupMenu_->popup(globalPos);
}

bool TVornBrowser::PrepareContextMenu(TBrowserNode* node, bool fromKeyboard) {
  TVornObject* clicked = nullptr;
  bool emptySpace = false;
  // The keyboard uses the focused object. A click on a row focuses only that row, unless several
  // rows are selected; then the clicked row is added to the selection and focused. A click on
  // empty space offers the root object's menu.
  if (fromKeyboard) {
    clicked = FocusedObject();
  } else if (node && node->Object) {
    if (tree_->SelectedNodes().size() < 2) {
      FocusOnly(node);
    } else {
      tree_->SetFocusedNode(node);
      tree_->Select(node, true);
    }
    clicked = node->Object;
  } else {
    clicked = rootObject_;
    emptySpace = true;
  }
  if (!clicked) return false;

  // Entries added for the previous object are removed first, so entries do not pile up across
  // openings.
  RemoveObjectEntries(objectEntries_);
  expandAllAction_->setVisible(clicked->SubCount() > 0);

  TBrowserNode* focused = tree_->FocusedNode();
  const TColumnDef* def = nullptr;
  if (!emptySpace) {
    def = focused && focused->Object ? columnCache_.CellFor(focused->Index, focused->Object, true, tree_->FocusedColumn())
                                     : nullptr;
    if (!def) return false;
  }

  TMenuContext context;
  TVornObject* rowParentObject = focused && focused->Parent ? focused->Parent->Object : nullptr;
  // The flags compare the clicked object's owner with the object of the focused row's parent node.
  // A mismatch, the root, or empty space marks the menu as root or foreign. A reference cell is
  // only flagged when neither of those applies.
  if (emptySpace || clicked == rootObject_ || clicked->Owner() != rowParentObject) context.Flags |= mfRootOrForeign;
  if (rowParentObject != clicked->Owner()) context.Flags |= mfParentDiffers;
  if (def && def->Descriptor.IsReference && !(context.Flags & mfRootOrForeign)) context.Flags |= mfReferenceCell;
  context.SelectedCount = static_cast<std::int32_t>(tree_->SelectedNodes().size());

  TVornMenuItems items;
  if (emptySpace) {
    clicked->BuildMenu(&menuWindow_, mkRow, context, clicked, 0, FK_Undefined, items);
  } else {
    if (context.SelectedCount > 1)
      objectEntries_.push_back(popupMenu_->addAction("Delete all selected items", this, [this] { DeleteSelected(); }));
    const TLParam& d = def->Descriptor;
    TVornObject* target = d.Obj ? d.Obj->NotifyTarget() : nullptr;
    // When the cell shows another object's field, that object builds entries for its field and
    // kind first. The row object then adds its text-level entries with the same target.
    if (target && target != clicked) {
      target->BuildMenu(&menuWindow_, mkRow, context, target, d.FieldId, d.Kind, items);
      clicked->BuildMenu(&menuWindow_, mkRow, context, target, 0, FK_Text, items);
    } else {
      clicked->BuildMenu(&menuWindow_, mkRow, context, clicked, d.FieldId, d.Kind, items);
    }
  }
  // Entries offered by both objects appear once. The separator is added only when object entries
  // follow it.
  RemoveDuplicateItems(items);
  if (!items.empty()) objectEntries_.push_back(popupMenu_->addSeparator());
  AddObjectEntries(*popupMenu_, items, objectEntries_);
  return true;
}

// ---- deleting ----

bool TVornBrowser::HookAllows(const TOnBrowserDelete& hook, TVornObject* object) {
  // With no hook the action goes ahead; with a hook it goes ahead only if the hook sets doDefault.
  // Without a focused node the hook receives index 0.
  if (!hook) return true;
  const TBrowserNode* focused = tree_->FocusedNode();
  bool doDefault = false;
  hook(object, focused ? focused->Index : 0, tree_->FocusedColumn(), doDefault);
  return doDefault;
}

void TVornBrowser::InsertBeforeFocused() {
  if (!treeEditAllowed_) return;
  TVornObject* object = FocusedObject();
  if (!object) return;
  if (!HookAllows(OnInsert, object)) return;
  // The new object is of the first class the owner may hold; the window selects it once inserted.
  if (TVornObject* owner = object->Owner()) owner->CreateSubAt(&menuWindow_, object->IndexInOwner(), 0);
}

void TVornBrowser::DeleteSelected() {
  if (!treeEditAllowed_ || !tree_->FocusedNode()) return;
  if (!HookAllows(OnDelete, FocusedObject())) return;
  std::vector<TVornObject*> objects = GetSelectedObjects();
  // With one selected object or none, only the focused object is considered, and it is confirmed
  // by its own caption.
  if (objects.size() <= 1) {
    TVornObject* object = FocusedObject();
    if (object && Deletable(object) && ConfirmDelete(&menuWindow_, object->GetCaption()))
      object->Owner()->DeleteSub(object, true);
    return;
  }
  // For several objects, all must be deletable before anything happens, and one confirmation
  // covers the whole collection.
  if (!std::all_of(objects.begin(), objects.end(), Deletable)) {
    ReportError("Some items can not be deleted!");
    return;
  }
  if (!ConfirmDelete(&menuWindow_, TSDdragCollection(objects).GetCaption())) return;
  // Only the first object's owner is bracketed. With 11 objects, 11 > 10 brackets it; with 10,
  // nothing is bracketed.
  TVornObject* bracketed = objects.size() > BracketedDeleteCount ? objects.front()->Owner() : nullptr;
  const bool live = rootObject_ && rootObject_->IsLiveMode();
  if (bracketed) bracketed->BeginUpdate();
  for (TVornObject* object : objects) {
    // Deletability is checked again because earlier deletions in this loop ran after the first
    // check. An object that no longer qualifies is skipped.
    if (!Deletable(object)) continue;
    object->Owner()->DeleteSub(object, true);
    // In live mode, 50 deletions add at least 100 ms of pauses in total.
    if (live) std::this_thread::sleep_for(LiveDeletePause);
  }
  if (bracketed) bracketed->EndUpdate();
}

}  // namespace kyt
