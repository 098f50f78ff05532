/*
 * Builds context-menu entries for objects and carries a chosen entry out again. BuildMenu adds the
 * clicked object's entries at depth zero, picked by menu kind and the browser's context flags,
 * then passes the same list up the owner chain with a growing depth. Each entry records its
 * builder in Obj, so RunMenuItem hands the choice back to that object's HandleMenuCommand. Insert
 * entries carry a class type id in Key, which InsertByClass maps back to a class index before
 * CreateSubAt makes and places the object.
 */
#include "model/object_menu.h"

#include <algorithm>

#include "model/class_registry.h"
#include "model/vorn_object.h"

namespace kyt {
namespace {

TWindowFactory* WindowsOf(const TMenuWindow* window) { return window ? window->Windows : nullptr; }

// Having an owner is not enough: the owner must also list the object among its subs.
bool IsSubOfOwner(const TVornObject& object) {
  return object.Owner() && object.Owner()->IndexOfSub(const_cast<TVornObject*>(&object)) >= 0;
}

}  // namespace

void RemoveDuplicateItems(TVornMenuItems& menu) {
  // Erase returns the next entry, so the iterator only advances when nothing was removed.
  for (auto item = menu.begin(); item != menu.end();) {
    // Entries with a submenu are never removed, and only earlier entries are compared: for [Edit
    // A, Track A, Edit A] the third goes and the first stays.
    const bool repeats =
        item->Items.empty() && std::any_of(menu.begin(), item, [&](const TVornMenuItem& earlier) {
          return earlier.Command == item->Command && earlier.Key == item->Key && earlier.Obj == item->Obj;
        });
    item = repeats ? menu.erase(item) : item + 1;
  }
}

void RunMenuItem(TVornMenuItem& item) {
  // Submenu heads and entries without a builder do nothing.
  if (item.Items.empty() && item.Obj) item.Obj->HandleMenuCommand(item);
}

bool ConfirmDelete(const TMenuWindow* window, const std::string& caption) {
  // A window without a Confirm callback also answers no.
  return window && window->Confirm && window->Confirm("Confirm delete\n" + caption);
}

// ---- building ----

TVornMenuItem& TVornObject::AddCommand(TMenuWindow* window, TVornMenuItems& parent, std::uint16_t command,
                                       const std::string& caption, std::uint32_t key) {
  // The returned reference points into `parent` and is invalidated by the next entry added to that
  // same vector, so callers set fields such as Target at once.
  TVornMenuItem& item = parent.emplace_back();
  item.Command = command;
  item.Obj = this;
  item.Key = key;
  item.Window = window;
  item.Caption = caption;
  return item;
}

namespace {

// The insert entries for the classes `source` accepts: one entry naming its only class, or a
// submenu with one entry per class. The entries are carried out by `builder`.
void AddInsertEntries(TVornObject& builder, TVornObject& source, TMenuWindow* window, TVornMenuItems& menu,
                      std::uint16_t command, const std::string& caption) {
  const TVornObject::TClassArr classes = source.GetClassArr();
  if (classes.empty()) return;
  // One class gives a single entry such as "Insert Sub: <class caption>" whose Key is the type id.
  if (classes.size() == 1) {
    builder.AddCommand(window, menu, command, caption + ": " + source.ClassCaption(0),
                       static_cast<std::uint32_t>(classes.front()));
    return;
  }
  // Several classes give a head entry with Key 0 whose children carry the type ids; choosing the
  // head does nothing because it has sub-items.
  TVornMenuItem& submenu = builder.AddCommand(window, menu, command, caption);
  for (std::size_t i = 0; i < classes.size(); ++i)
    builder.AddCommand(window, submenu.Items, command, source.ClassCaption(static_cast<std::int32_t>(i)),
                       static_cast<std::uint32_t>(classes[i]));
}

// "Edit " or "Explore " for the object itself.
void AddEditOrExplore(TVornObject& object, TMenuWindow* window, TVornMenuItems& menu) {
  TWindowFactory* windows = WindowsOf(window);
  // Objects with type id 0, or whose CanDo answers nonzero for cdNoEditExplore, get neither entry.
  // Edit wins over Explore, and Explore needs at least one sub-object.
  if (!windows || object.TypeId() == 0 || object.CanDo(cdNoEditExplore) != 0) return;
  if (windows->HasEditor(object)) {
    object.AddCommand(window, menu, mcEdit, "Edit " + object.DisplayCaption()).Target = &object;
  } else if (object.SubCount() > 0) {
    object.AddCommand(window, menu, mcExplore, "Explore " + object.DisplayCaption()).Target = &object;
  }
}

// "Edit " for the object that owns the clicked field, when that is another object.
void AddFieldOwnerEdit(TVornObject& object, TMenuWindow* window, TVornMenuItems& menu, std::int32_t fieldId,
                       TSFieldKind fieldKind) {
  TWindowFactory* windows = WindowsOf(window);
  if (!windows) return;
  TVornObject* fieldOwner = object.FindFieldOwner(fieldKind, fieldId);
  // Only a field owned by a different object that has an editor gets its own Edit entry.
  if (!fieldOwner || fieldOwner == &object || !windows->HasEditor(*fieldOwner)) return;
  object.AddCommand(window, menu, mcEdit, "Edit " + fieldOwner->DisplayCaption()).Target = fieldOwner;
}

void AddTrack(TVornObject& object, TMenuWindow* window, TVornMenuItems& menu) {
  if (WindowsOf(window) && object.CanTrack()) object.AddCommand(window, menu, mcTrack, "Track " + object.GetCaption());
}

void AddDelete(TVornObject& object, TMenuWindow* window, TVornMenuItems& menu) {
  // Delete is offered only when the owner lists the object and its CanDo answers zero for
  // cdDeleteSub.
  if (IsSubOfOwner(object) && object.Owner()->CanDo(cdDeleteSub, &object) == 0)
    object.AddCommand(window, menu, mcDelete, "Delete " + object.GetCaption());
}

// Inserting below, beside and deleting the object, as far as the context allows.
void AddStructureEntries(TVornObject& object, TMenuWindow* window, TVornMenuItems& menu, std::uint8_t flags) {
  // A reference cell suppresses Insert Sub but still allows the sibling entries below.
  if (!(flags & mfReferenceCell)) AddInsertEntries(object, object, window, menu, mcInsertSub, "Insert Sub");
  if (!IsSubOfOwner(object)) return;
  // For a root or foreign row only Delete can appear, and only when the focused row's parent also
  // differs.
  if (flags & mfRootOrForeign) {
    if (flags & mfParentDiffers) AddDelete(object, window, menu);
    return;
  }
  TVornObject& owner = *object.Owner();
  AddInsertEntries(object, owner, window, menu, mcInsert, "Insert");
  // Add is offered only for an unsorted owner; Insert is offered either way.
  if (!owner.SubObjects()->Sorted()) AddInsertEntries(object, owner, window, menu, mcAdd, "Add");
  AddDelete(object, window, menu);
}

}  // namespace

void TVornObject::BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                            std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth) {
  // Only the clicked object adds entries; owners reached through the recursion add nothing in this
  // base version.
  if (depth == 0) {
    switch (kind) {
      case mkRow:
        AddEditOrExplore(*this, window, menu);
        AddFieldOwnerEdit(*this, window, menu, fieldId, fieldKind);
        AddTrack(*this, window, menu);
        AddStructureEntries(*this, window, menu, context.Flags);
        break;
      case mkObject:
        AddEditOrExplore(*this, window, menu);
        AddTrack(*this, window, menu);
        break;
      case mkField:
        AddFieldOwnerEdit(*this, window, menu, fieldId, fieldKind);
        break;
      default:
        break;
    }
  }
  // The walk stops at the first object its owner does not list, or that has no owner.
  if (IsSubOfOwner(*this)) owner_->BuildMenu(window, kind, context, target, fieldId, fieldKind, menu, depth + 1);
}

std::string TVornObject::DisplayCaption() {
  const std::string caption = GetCaption();
  const std::string typeName = TypeName(TypeId());
  // A caption already starting with the type name's first five characters stands alone: type
  // "Channel" with caption "Channel 3" gives "Channel 3", with caption "Lamp" gives "Channel:
  // Lamp".
  if (caption.substr(0, 5) == typeName.substr(0, 5)) return caption;
  return typeName + ": " + caption;
}

// ---- carrying out ----

void TVornObject::HandleMenuCommand(TVornMenuItem& item) {
  const auto key = static_cast<std::int32_t>(item.Key);
  TWindowFactory* windows = WindowsOf(item.Window);
  switch (item.Command) {
    case mcInsertSub:
      InsertByClass(item.Window, -1, key);
      break;
    case mcInsert:
      // The new sibling goes in at this object's own index in the owner.
      if (owner_) owner_->InsertByClass(item.Window, IndexInOwner(), key);
      break;
    case mcAdd:
      if (owner_) owner_->InsertByClass(item.Window, -1, key);
      break;
    case mcDelete:
      // The owner frees this object: nothing may touch it afterwards.
      if (owner_ && owner_->CanDeleteSub(this) && ConfirmDelete(item.Window, GetCaption()))
        owner_->DeleteSub(this, true);
      break;
    case mcEdit:
      // Mode 2 is asked for when the target's CanDo answers above zero for cdPropertyFrame,
      // otherwise mode 0.
      if (windows && item.Target) windows->OpenEditor(*item.Target, item.Target->CanDo(cdPropertyFrame) > 0 ? 2 : 0);
      break;
    case mcTrack:
      if (windows) windows->Track(*this);
      break;
    case mcExplore:
      if (windows && item.Target) windows->Explore(*item.Target);
      break;
    case mcDropCopy:
    case mcDropMove:
      if (owner_ && item.Target)
        owner_->PerformDrop(item.Target, this, TDragInfo{}, item.Command == mcDropCopy ? daCopy : daMove);
      break;
    default:
      break;
  }
}

TVornObject* TVornObject::InsertByClass(TMenuWindow* window, std::int32_t index, std::int32_t typeId) {
  const TClassArr classes = GetClassArr();
  // The first matching type id wins; an id the object does not accept gives nullptr.
  const auto found = std::find(classes.begin(), classes.end(), typeId);
  if (found == classes.end()) return nullptr;
  return CreateSubAt(window, index, static_cast<std::int32_t>(found - classes.begin()));
}

TVornObject* TVornObject::CreateSubAt(TMenuWindow* window, std::int32_t index, std::int32_t classIndex) {
  if (CanDo(cdNoCreate) != 0) return nullptr;
  TVornObject* object = CreateSubOfClass(classIndex);
  if (!object) return nullptr;
  EnsureSubObjects();
  TVornObject* inserted = nullptr;
  // With a negative index or a sorted collection, AdjustInsertIndex decides whether an index
  // insertion is used; otherwise the object is appended.
  if (index < 0 || SubObjects()->Sorted()) {
    inserted = AdjustInsertIndex(index, object) ? InsertSubAt(object, index, true) : AddSub(object, true);
  } else {
    inserted = InsertSubAt(object, index, true);
  }
  // A refused insertion (an index out of range, a sorted collection rejecting an equal key) leaves the
  // object with us.
  if (!inserted || object->Owner() != this) {
    TSobject::Free(object);
    return nullptr;
  }
  if (window && window->ShowNewObject) window->ShowNewObject(object);
  return object;
}

TVornObject* TVornObject::CreateSubOfClass(std::int32_t classIndex) {
  const TClassArr classes = GetClassArr();
  // An out-of-range class index gives nullptr before anything is created.
  if (classIndex < 0 || classIndex >= static_cast<std::int32_t>(classes.size())) return nullptr;
  const TSobjRegister* reg = ClassOfType(classes[static_cast<std::size_t>(classIndex)]);
  if (!reg || !reg->Factory) return nullptr;
  TSobject* made = reg->Factory();
  auto* object = dynamic_cast<TVornObject*>(made);
  // A factory product that is not a TVornObject is freed, so AfterConstruction runs only on
  // accepted objects.
  if (!object) {
    TSobject::Free(made);
    return nullptr;
  }
  object->AfterConstruction();
  return object;
}

}  // namespace kyt
